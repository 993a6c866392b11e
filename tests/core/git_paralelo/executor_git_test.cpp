// The local git runner against real git in temporary repositories, and small
// shell scripts standing in for gh and glab where the child itself is looked at.
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "core/git/git_paralelo.hpp"
#include "core/git_paralelo/git_paralelo.hpp"
#include "tests/comum/arquivos.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

class ExecucaoGitLocal : public ::testing::Test {
protected:
  void SetUp() override {
    char* p = g_dir_make_tmp("executor-git-XXXXXX", nullptr);
    raiz = p;
    g_free(p);
    repo = raiz + "/repo";
    bin = raiz + "/bin";
    fs::create_directories(repo);
    fs::create_directories(bin);
    git("init -q -b main");
    git("config user.email pessoa@exemplo.com");
    git("config user.name Pessoa");
    escrever(repo + "/a.txt", "alfa\n");
    git("add -A");
    git("commit -q -m inicial");
  }
  void TearDown() override { fs::remove_all(raiz); }

  std::string git(const std::string& args) {
    auto s = teste::saidaDoGit(repo, args);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  static void escrever(const std::string& caminho, const std::string& conteudo) {
    fs::create_directories(fs::path(caminho).parent_path());
    teste::escreverArquivo(caminho, conteudo);
  }
  void script(const std::string& nome, const std::string& corpo) {
    escrever(bin + "/" + nome, "#!/bin/sh\n" + corpo);
    fs::permissions(bin + "/" + nome, fs::perms::owner_all);
  }
  SaidaProcessoGit rodar(std::vector<std::string> args, AmbienteGit ambiente = {},
                         std::chrono::milliseconds prazo = kPrazoGitPadrao, const std::string& programa = "git") {
    return base::rodar(executarGitLocal(programa, std::move(args), repo, std::move(ambiente), prazo));
  }
  std::string codigoDe(std::vector<std::string> args) {
    try {
      rodar(std::move(args));
    } catch (const FalhaGitParalelo& f) {
      return f.codigo;
    }
    return {};
  }
  AmbienteGit comBin() { return {{"PATH", bin + ":" + ambienteBaseGit()["PATH"]}}; }
  int commits() { return std::stoi(git("rev-list --count HEAD")); }

  std::string raiz, repo, bin;
};

TEST_F(ExecucaoGitLocal, GanchosFiltrosEDriversConfiguradosNuncaRodam) {
  const std::string marca = raiz + "/rodou";
  escrever(repo + "/.git/hooks/pre-commit", "#!/bin/sh\ntouch '" + marca + "-gancho'\n");
  fs::permissions(repo + "/.git/hooks/pre-commit", fs::perms::owner_all);
  escrever(repo + "/.gitattributes", "*.dat filter=seg\n*.mrg merge=drv\n");
  git("config filter.seg.clean \"sh -c 'touch " + marca + "-filtro; cat'\"");
  git("config filter.seg.smudge \"sh -c 'touch " + marca + "-filtro; cat'\"");
  git("config merge.drv.driver \"sh -c 'touch " + marca + "-driver; exit 0'\"");
  escrever(repo + "/c.mrg", "base\n");
  git("add .gitattributes c.mrg");
  git("commit -q --no-verify -m atributos");

  // A commit of files that need no filter runs, without the hook.
  escrever(repo + "/a.txt", "mudou\n");
  EXPECT_EQ(rodar({"commit", "-q", "-am", "sem gancho"}).codigoSaida, 0);
  EXPECT_EQ(commits(), 3);

  // Touching a filtered file fails instead of running the filter.
  escrever(repo + "/b.dat", "segredo\n");
  EXPECT_EQ(codigoDe({"add", "b.dat"}), "filtro_git");

  // The configured merge driver becomes `false`: the merge conflicts.
  git("checkout -q -b outra");
  escrever(repo + "/c.mrg", "outra\n");
  git("commit -q --no-verify -am outra");
  git("checkout -q main");
  escrever(repo + "/c.mrg", "principal\n");
  git("commit -q --no-verify -am principal");
  const auto merge = rodar({"merge", "--no-edit", "outra"});
  EXPECT_NE(merge.codigoSaida, 0);
  EXPECT_NE(merge.saida.find("CONFLICT"), std::string::npos) << merge.saida;
  for (const char* s : {"-gancho", "-filtro", "-driver"}) EXPECT_FALSE(fs::exists(marca + s)) << s;
}

TEST_F(ExecucaoGitLocal, RepositorioQueAssinaRecusaSoOQueCriaCommits) {
  git("config commit.gpgSign true");
  escrever(repo + "/a.txt", "mudou\n");
  struct Caso {
    std::vector<std::string> args;
    bool recusa;
  };
  const Caso casos[] = {
      {{"commit", "-am", "x"}, true},      {{"merge", "main"}, true}, {{"rebase", "--continue"}, true},
      {{"cherry-pick", "HEAD"}, true},     {{"revert", "HEAD"}, true}, {{"am", "nada.patch"}, true},
      {{"merge", "--abort"}, false},       {{"status", "--short"}, false},
  };
  for (const auto& c : casos) {
    const std::string codigo = codigoDe(c.args);
    EXPECT_EQ(codigo == "assinatura_git", c.recusa) << c.args.front() << " " << c.args.back() << ": " << codigo;
  }
  EXPECT_EQ(commits(), 1);
  git("config commit.gpgSign false");
  EXPECT_EQ(rodar({"commit", "-q", "-am", "x"}).codigoSaida, 0);
}

TEST_F(ExecucaoGitLocal, OFilhoSoRecebeOAmbienteDaLista) {
  g_setenv("LC_TESTE_RUNNER", "sim", TRUE);
  g_setenv("lc_teste_runner", "nao", TRUE);
  g_setenv("SEGREDO_DO_RUNNER", "vazou", TRUE);
  g_setenv("GIT_DIR", "/nao/existe", TRUE);
  script("glab", "env\n");
  script("gh", "env\n");
  AmbienteGit extra = comBin();
  extra["GIT_TERMINAL_PROMPT"] = "1";
  extra["GIT_EDITOR"] = "vi";
  extra["TOKEN_DO_CHAMADOR"] = "t";
  const auto glab = rodar({}, extra, kPrazoGitPadrao, "glab");
  const auto gh = rodar({}, extra, kPrazoGitPadrao, "gh");
  g_unsetenv("LC_TESTE_RUNNER");
  g_unsetenv("lc_teste_runner");
  g_unsetenv("SEGREDO_DO_RUNNER");
  g_unsetenv("GIT_DIR");
  auto linhas = [](const std::string& s) {
    std::set<std::string> r;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) r.insert(l);
    return r;
  };
  const auto env = linhas(glab.saida);
  for (const char* presente : {"LC_TESTE_RUNNER=sim", "GIT_TERMINAL_PROMPT=0", "GIT_EDITOR=true",
                               "GIT_SEQUENCE_EDITOR=true", "GIT_MERGE_AUTOEDIT=no", "TOKEN_DO_CHAMADOR=t",
                               "GLAB_NO_PROMPT=1", "GLAB_SEND_TELEMETRY=false"})
    EXPECT_TRUE(env.count(presente)) << presente;
  for (const auto& l : env) {
    EXPECT_FALSE(l.starts_with("lc_teste_runner=")) << l;
    EXPECT_FALSE(l.starts_with("SEGREDO_DO_RUNNER=")) << l;
    EXPECT_FALSE(l.starts_with("GIT_DIR=")) << l;
  }
  EXPECT_EQ(gh.saida.find("GLAB_"), std::string::npos);
  EXPECT_TRUE(linhas(gh.saida).count("GIT_TERMINAL_PROMPT=0"));
}

TEST_F(ExecucaoGitLocal, OExecutavelVemDoPathDoFilho) {
  const std::string real = raiz + "/real";
  fs::create_directories(real);
  escrever(real + "/gh", "#!/bin/sh\necho real\n");
  fs::permissions(real + "/gh", fs::perms::owner_all);
  const std::string semExec = raiz + "/sem-exec", comAspas = raiz + "/com aspas", elo = raiz + "/elo";
  fs::create_directories(semExec);
  fs::create_directories(comAspas);
  fs::create_directories(elo);
  escrever(semExec + "/gh", "#!/bin/sh\necho errado\n");
  fs::permissions(semExec + "/gh", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(real + "/gh", elo + "/gh");
  fs::copy_file(real + "/gh", comAspas + "/glab");
  struct Caso {
    std::string path, programa, esperado;
  };
  const Caso casos[] = {
      {semExec + ":" + elo, "gh", real + "/gh"},
      {"relativo:\"" + comAspas + "\"", "glab", comAspas + "/glab"},
      {"/nao/existe:" + semExec, "gh", ""},
      {"", "glab", ""},
  };
  for (const auto& c : casos) {
    std::string obtido, detalhe;
    try {
      obtido = resolverExecutavelGit(c.programa, {{"path", c.path}});
    } catch (const FalhaGitParalelo& f) {
      EXPECT_EQ(f.codigo, "cli_git_ausente");
      detalhe = f.detalhe;
    }
    EXPECT_EQ(obtido, c.esperado) << c.path;
    if (c.esperado.empty()) {
      EXPECT_EQ(detalhe, c.programa);
    }
  }
  EXPECT_EQ(resolverExecutavelGit("/bin/chmod", {}), "/bin/chmod");
  try {
    rodar({"status"}, {{"PATH", semExec}});
    ADD_FAILURE() << "git achado sem PATH útil";
  } catch (const FalhaGitParalelo& f) {
    EXPECT_EQ(f.codigo, "cli_git_ausente");
    EXPECT_EQ(f.detalhe, "git");
  }
}

TEST_F(ExecucaoGitLocal, SaidasTemTetoEUtf8Estrito) {
  struct Caso {
    std::string corpo;
    std::size_t tamanho;
    bool truncada, invalido;
  };
  const Caso casos[] = {
      {"head -c 524288 /dev/zero | tr '\\0' a\n", 524288, false, false},
      {"head -c 524289 /dev/zero | tr '\\0' a\n", 524288, true, false},
      {"head -c 600000 /dev/zero | tr '\\0' a >&2\n", 0, true, false},
      {"printf 'ok\\377fim'\n", 8, false, true},
      {"printf 'a\\0b'\n", 3, false, false},
  };
  for (const auto& c : casos) {
    script("gh", c.corpo);
    const auto r = rodar({}, comBin(), kPrazoGitPadrao, "gh");
    EXPECT_EQ(r.saida.size(), c.tamanho) << c.corpo;
    EXPECT_EQ(saidaGitTruncada(r), c.truncada) << c.corpo;
    EXPECT_EQ(utf8GitInvalido(r), c.invalido) << c.corpo;
    if (c.invalido) {
      EXPECT_EQ(r.saida, "ok\xEF\xBF\xBD" "fim");
    }
  }
  script("gh", "exit 3\n");
  EXPECT_EQ(rodar({}, comBin(), kPrazoGitPadrao, "gh").codigoSaida, 3);
}

// What grows with the project is read up to the listing cap: whole below
// it, and through the ExecutorGit shape a refusal in words past it, never a
// cut answer parsed as whole.
TEST_F(ExecucaoGitLocal, ListagensTemOTetoDoProjetoEPassandoDeleDizemPorque) {
  script("gh", "head -c 600000 /dev/zero | tr '\\0' a\n");
  const auto inteira =
      base::rodar(executarGitLocal("gh", {}, repo, comBin(), kPrazoGitPadrao, kLimiteListagemGit));
  EXPECT_EQ(inteira.saida.size(), 600000u);
  EXPECT_FALSE(saidaGitTruncada(inteira));

  const std::string pathAntes = g_getenv("PATH");
  g_setenv("PATH", (bin + ":" + pathAntes).c_str(), TRUE);
  script("gh", "head -c " + std::to_string(kLimiteListagemGit) + " /dev/zero | tr '\\0' a\n");
  EXPECT_EQ(base::rodar(git_paralelo::executarGitLocal("gh", {}, repo)).saida.size(), kLimiteListagemGit);
  script("gh", "head -c " + std::to_string(kLimiteListagemGit + 1) + " /dev/zero | tr '\\0' a\n");
  std::string codigo, frase;
  try {
    base::rodar(git_paralelo::executarGitLocal("gh", {}, repo));
  } catch (const FalhaGitParalelo& f) {
    codigo = f.codigo;
    frase = mensagemGitParalelo(f);
  }
  g_setenv("PATH", pathAntes.c_str(), TRUE);
  EXPECT_EQ(codigo, "saida_git_grande");
  EXPECT_EQ(frase, "A resposta do Git passa de 64 MB, o máximo que o aplicativo lê de uma vez. Faça esta operação "
                   "no terminal.");
}

TEST_F(ExecucaoGitLocal, PrazoEsgotadoNaoDeixaFilhoRodando) {
  EXPECT_THROW(
      {
        try {
          rodar({"status"}, {}, std::chrono::milliseconds(0));
        } catch (const PrazoGitEsgotado& e) {
          EXPECT_NE(std::string(e.what()).find("Prazo do Git esgotado"), std::string::npos);
          throw;
        }
      },
      PrazoGitEsgotado);
  const std::string pid = raiz + "/pid";
  script("gh", "echo $$ > '" + pid + "'\nexec sleep 60\n");
  EXPECT_THROW(rodar({}, comBin(), std::chrono::milliseconds(500), "gh"), PrazoGitEsgotado);
  const int filho = std::stoi(teste::lerArquivo(pid));
  EXPECT_NE(::kill(filho, 0), 0);
  // One that closes both its pipes and goes on: the wait for its exit
  // still ends at the deadline, and it is killed.
  script("gh", "echo $$ > '" + pid + "'\nexec >&- 2>&- sleep 60\n");
  EXPECT_THROW(rodar({}, comBin(), std::chrono::milliseconds(500), "gh"), PrazoGitEsgotado);
  const int calado = std::stoi(teste::lerArquivo(pid));
  EXPECT_NE(::kill(calado, 0), 0);
}

// The configuration is read once per folder and reused; every way a signing
// setting can reach git afterwards must still be seen by the next commit.
TEST_F(ExecucaoGitLocal, ConfiguracaoReaproveitadaSegueCadaMudancaQueGitLeria) {
  const std::string casa = raiz + "/casa";
  fs::create_directories(casa);
  struct VoltarCasaExecutor {
    std::string antes = g_getenv("HOME") ? g_getenv("HOME") : "";
    ~VoltarCasaExecutor() { g_setenv("HOME", antes.c_str(), TRUE); }
  } voltar;
  g_setenv("HOME", casa.c_str(), TRUE);
  const std::string linkada = raiz + "/linkada";
  git("worktree add -q --detach '" + linkada + "'");
  fs::create_directories(repo + "/sub");
  escrever(repo + "/sub/x.txt", "x\n");
  escrever(raiz + "/incluida", "");
  auto anexar = [](const std::string& arquivo, const std::string& texto) {
    std::ofstream(arquivo, std::ios::app) << texto;
  };
  struct Caso {
    const char* nome;
    std::string pasta;
    std::function<void()> antes, mudar, desfazer;
  };
  const std::string assina = "[commit]\n\tgpgSign = true\n";
  const std::string config = repo + "/.git/config";
  std::string guardada;
  auto guardar = [&] { guardada = teste::lerArquivo(config); };
  auto restaurar = [&] { teste::escreverArquivo(config, guardada); };
  const Caso casos[] = {
      {"git config no repositório", repo, [] {}, [&] { git("config commit.gpgSign true"); },
       [&] { git("config --unset commit.gpgSign"); }},
      {"escrita no lugar", repo, guardar, [&] { anexar(config, assina); }, restaurar},
      {"configuração da pessoa", repo, [] {}, [&] { anexar(casa + "/.gitconfig", assina); },
       [&] { fs::remove(casa + "/.gitconfig"); }},
      {"configuração XDG", repo, [] {}, [&] {
         fs::create_directories(casa + "/.config/git");
         anexar(casa + "/.config/git/config", assina);
       },
       [&] { fs::remove(casa + "/.config/git/config"); }},
      {"worktree ligada lê o repositório principal", linkada, guardar, [&] { anexar(config, assina); }, restaurar},
      {"arquivo incluído", repo, [&] {
         guardar();
         anexar(config, "[include]\n\tpath = " + raiz + "/incluida\n");
       },
       [&] { anexar(raiz + "/incluida", assina); },
       [&] {
         restaurar();
         teste::escreverArquivo(raiz + "/incluida", "");
       }},
      {"repositório novo numa subpasta", repo + "/sub", [] {}, [&] {
         teste::saidaDoGit(repo + "/sub", "init -q");
         teste::saidaDoGit(repo + "/sub", "config commit.gpgSign true");
       },
       [&] { fs::remove_all(repo + "/sub/.git"); }},
  };
  auto commit = [](const std::string& pasta) {
    try {
      const auto r = base::rodar(executarGitLocal(
          "git", {"-c", "user.name=P", "-c", "user.email=p@p", "commit", "-q", "--allow-empty", "-m", "x"}, pasta));
      return r.codigoSaida == 0 ? std::string("ok") : r.erros;
    } catch (const FalhaGitParalelo& f) {
      return f.codigo;
    }
  };
  for (const auto& c : casos) {
    c.antes();
    EXPECT_EQ(commit(c.pasta), "ok") << c.nome;
    EXPECT_EQ(commit(c.pasta), "ok") << c.nome;
    c.mudar();
    EXPECT_EQ(commit(c.pasta), "assinatura_git") << c.nome;
    c.desfazer();
    EXPECT_EQ(commit(c.pasta), "ok") << c.nome;
  }
}

// Runs in one folder whose configuration is unchanged start only the
// command; the reading itself is not repeated.
TEST_F(ExecucaoGitLocal, ConfiguracaoInalteradaNaoEhRelidaACadaComando) {
  const std::string registro = raiz + "/chamadas";
  const std::string caminho = g_getenv("PATH") ? g_getenv("PATH") : "";
  const std::string real = resolverExecutavelGit("git", {{"PATH", caminho}});
  script("git", "echo \"$*\" >> '" + registro + "'\nexec '" + real + "' \"$@\"\n");
  struct VoltarPathExecutor {
    std::string antes;
    ~VoltarPathExecutor() { g_setenv("PATH", antes.c_str(), TRUE); }
  } voltar{caminho};
  g_setenv("PATH", (bin + ":" + caminho).c_str(), TRUE);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rodar({"status", "--short"}).codigoSaida, 0);
  EXPECT_EQ(rodar({"-c", "user.name=P", "-c", "user.email=p@p", "commit", "-q", "--allow-empty", "-m", "y"})
                .codigoSaida, 0);
  int leituras = 0, comandos = 0;
  std::istringstream in(teste::lerArquivo(registro));
  for (std::string l; std::getline(in, l);) {
    if (l.find(" config --null") != std::string::npos) ++leituras;
    if (l.find(" status --short") != std::string::npos || l.find(" commit -q") != std::string::npos) ++comandos;
  }
  EXPECT_EQ(comandos, 4);
  // The commit writes the index and a ref, never the configuration.
  EXPECT_EQ(leituras, 1);
}

TEST(ReferenciaGitSegura, AceitaSoNomesDeBranchComuns) {
  const std::pair<std::string, bool> casos[] = {
      {"main", true},
      {"feature/login-2", true},
      {"zerezi/corrigir-login-1734567890123456-a1b2c3", true},
      {std::string(181, 'a'), true},
      {std::string(182, 'a'), false},
      {"", false},
      {"-x", false},
      {".oculta", false},
      {"a..b", false},
      {"a//b", false},
      {"a/", false},
      {"a.", false},
      {"a/.b", false},
      {"a/b.lock", false},
      {"com espaco", false},
      {"ação", false},
  };
  for (const auto& [nome, esperado] : casos) EXPECT_EQ(referenciaGitSegura(nome), esperado) << nome;
}

} // namespace
} // namespace zerezi
