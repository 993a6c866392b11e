// The git tools through the executor, on real repositories in temporary
// folders and the real permission gate; gh is a script first on PATH that
// records what it was asked.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/git/git_ferramentas.hpp"
#include "core/terminal/saida_do_comando.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/core/governanca/fixture.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

constexpr const char* kFerramentasGit[] = {"git_estado",    "git_diff",    "git_branch",    "git_commit",
                                           "git_push",      "abrir_pr",    "git_historico", "git_mostrar",
                                           "git_restaurar", "git_guardar"};

// The fake gh: every call's arguments, one per line, then "--"; signed in
// while the file "logado" exists; a pull request answers its address.
constexpr const char* kGhFalso = R"(#!/bin/sh
dir=$(dirname "$0")
for a in "$@"; do printf '%s\n' "$a" >> "$dir/chamadas"; done
echo -- >> "$dir/chamadas"
if [ "$1" = auth ]; then [ -f "$dir/logado" ] && exit 0; echo "not logged in" >&2; exit 1; fi
if [ "$1" = pr ]; then echo "https://github.com/pessoa/repo/pull/7"; exit 0; fi
exit 2
)";

class GitFerramentas : public teste_governanca::ComPermissoes {
protected:
  void SetUp() override {
    ComPermissoes::SetUp();
    char* p = g_dir_make_tmp("git-ferramentas-XXXXXX", nullptr);
    raiz = p;
    g_free(p);
    repo = raiz + "/repo";
    bin = raiz + "/bin";
    fs::create_directories(repo);
    fs::create_directories(bin);
    teste::escreverArquivo(bin + "/gh", kGhFalso);
    fs::permissions(bin + "/gh", fs::perms::owner_all);
    pathAntes = g_getenv("PATH") ? g_getenv("PATH") : "";
    g_setenv("PATH", (bin + ":" + pathAntes).c_str(), TRUE);
    git("init -q -b feature/x");
    git("config user.email pessoa@exemplo.com");
    git("config user.name Pessoa");
    escrever("a.txt", "alfa\n");
    escrever("b.txt", "beta\n");
    git("add -A");
    git("commit -q -m inicial");
    projeto.nome = "repo";
    projeto.caminho = repo;
    registrarFerramentasDeGit();
    definir(Capacidade::terminalLocal, Permissao::permitir);
    definir(Capacidade::redeExterna, Permissao::permitir);
  }
  void TearDown() override {
    for (const char* n : kFerramentasGit) CatalogoDeFerramentas::instance().remover(n);
    g_setenv("PATH", pathAntes.c_str(), TRUE);
    fs::remove_all(raiz);
    ComPermissoes::TearDown();
  }

  std::string git(const std::string& args, const std::string& pasta = {}) {
    const std::string comando = "git -C '" + (pasta.empty() ? repo : pasta) + "' " + args + " 2>/dev/null";
    std::string saida;
    if (FILE* f = ::popen(comando.c_str(), "r")) {
      char buf[512];
      while (std::size_t n = std::fread(buf, 1, sizeof buf, f)) saida.append(buf, n);
      ::pclose(f);
    }
    while (!saida.empty() && saida.back() == '\n') saida.pop_back();
    return saida;
  }
  void escrever(const std::string& nome, const std::string& conteudo) {
    fs::create_directories(fs::path(repo + "/" + nome).parent_path());
    teste::escreverArquivo(repo + "/" + nome, conteudo);
  }
  std::string ler(const std::string& nome) { return teste::lerArquivo(repo + "/" + nome); }
  int commits() { return std::stoi(git("rev-list --count HEAD")); }
  std::string chamadasDoGh() {
    std::error_code e;
    return fs::exists(bin + "/chamadas", e) ? teste::lerArquivo(bin + "/chamadas") : std::string();
  }

  Acao executar(const std::string& nome, ordered_json args = ordered_json::object()) {
    ChamadaDeFerramenta c;
    c.conversaId = "conversa-git";
    c.projeto = projeto;
    return base::rodar(Ferramentas::instance().executar(nome, ValorJson(std::move(args)), std::move(c)));
  }

  std::string raiz, repo, bin, pathAntes;
  Projeto projeto;
};

std::vector<std::string> linhasDe(const std::string& texto) {
  std::vector<std::string> r;
  std::istringstream in(texto);
  for (std::string l; std::getline(in, l);) r.push_back(l);
  return r;
}

TEST_F(GitFerramentas, EstadoDiffHistoricoEMostrarLeemORepositorio) {
  for (int i = 0; i < 70; ++i) escrever("muitos/m" + std::to_string(i) + ".txt", "x\n");
  git("add -A");
  git("commit -q -m muitos");
  for (int i = 0; i < 70; ++i) escrever("muitos/m" + std::to_string(i) + ".txt", "y\n");
  escrever("a.txt", "alfa\nmudou\n");
  auto e = executar("git_estado");
  ASSERT_TRUE(e.ok) << e.texto;
  EXPECT_EQ(e.rotulo, "Git: feature/x");
  EXPECT_EQ(e.detalhe, repo);
  auto linhas = linhasDe(e.texto);
  ASSERT_EQ(linhas.size(), 4u + 50u) << e.texto;
  EXPECT_EQ(linhas[0], "branch: feature/x");
  EXPECT_EQ(linhas[1], "remoto: não");
  EXPECT_EQ(linhas[2], "gh autenticado: não");
  EXPECT_EQ(linhas[3], "alterados: 71");
  // Porcelain lines keep their leading status column.
  EXPECT_EQ(linhas[4], "   M a.txt");

  // Only the boolean true diffs the index.
  git("add a.txt");
  escrever("b.txt", "beta\nno trabalho\n");
  struct CasoDiff {
    ordered_json args;
    std::string tem, naoTem;
  };
  const std::vector<CasoDiff> diffs = {{{{"preparado", true}}, "+mudou", "+no trabalho"},
                                       {{{"preparado", "true"}}, "+no trabalho", "+mudou"},
                                       {ordered_json::object(), "+no trabalho", "+mudou"}};
  for (const auto& c : diffs) {
    auto d = executar("git_diff", c.args);
    ASSERT_TRUE(d.ok) << d.texto;
    EXPECT_NE(d.texto.find(c.tem), std::string::npos) << c.args.dump() << "\n" << d.texto;
    EXPECT_EQ(d.texto.find(c.naoTem), std::string::npos) << c.args.dump() << "\n" << d.texto;
  }

  git("stash -q --include-untracked");
  for (int i = 0; i < 24; ++i) {
    escrever("a.txt", "versão " + std::to_string(i) + "\n");
    git("commit -q -am 'passo " + std::to_string(i) + "'");
  }
  struct CasoHistorico {
    ordered_json args;
    std::size_t linhas;
  };
  const std::vector<CasoHistorico> historicos = {{ordered_json::object(), 20},
                                                 {{{"limite", "abc"}}, 20},
                                                 {{{"limite", 3}}, 3},
                                                 {{{"limite", "0"}}, 1},
                                                 {{{"arquivo", "b.txt"}}, 1}};
  for (const auto& c : historicos) {
    auto h = executar("git_historico", c.args);
    ASSERT_TRUE(h.ok) << h.texto;
    EXPECT_EQ(linhasDe(h.texto).size(), c.linhas) << c.args.dump() << "\n" << h.texto;
  }
  EXPECT_NE(executar("git_historico").texto.find("Pessoa — passo 23"), std::string::npos);

  auto m = executar("git_mostrar", {{"ref", "HEAD~1"}});
  ASSERT_TRUE(m.ok) << m.texto;
  EXPECT_NE(m.texto.find("passo 22"), std::string::npos) << m.texto;
  EXPECT_NE(m.texto.find("+versão 22"), std::string::npos) << m.texto;
  EXPECT_EQ(m.rotulo, "Git: git_mostrar");
  EXPECT_EQ(m.detalhe, "feature/x");
}

TEST_F(GitFerramentas, BranchCommitRestauroEGuardadosMudamORepositorio) {
  git("switch -q -c main");
  escrever("a.txt", "na main\n");
  // A protected or missing branch commits nothing.
  for (const char* ramo : {"main", "Master", "release/2.0", ""}) {
    if (*ramo) {
      git(std::string("switch -q -C '") + ramo + "'");
    } else {
      git("switch -q --detach");
    }
    const int antes = commits();
    auto r = executar("git_commit", {{"mensagem", "não pode"}});
    EXPECT_FALSE(r.ok) << ramo;
    EXPECT_EQ(r.rotulo, "Branch protegida") << ramo;
    EXPECT_EQ(r.texto, "A branch atual é \"" + std::string(ramo) +
                           "\". Crie uma branch com git_branch antes de registrar ou enviar o trabalho.");
    EXPECT_EQ(commits(), antes) << ramo;
  }
  auto b = executar("git_branch", {{"nome", "correcao/token"}});
  ASSERT_TRUE(b.ok) << b.texto;
  EXPECT_EQ(git("branch --show-current"), "correcao/token");
  escrever("c.txt", "novo\n");
  auto c = executar("git_commit", {{"mensagem", "Corrige o token"}});
  ASSERT_TRUE(c.ok) << c.texto;
  EXPECT_EQ(git("log -1 --format=%s"), "Corrige o token");
  EXPECT_EQ(git("status --porcelain"), "");
  EXPECT_EQ(executar("git_commit", {{"mensagem", "ab"}}).texto, "Use uma mensagem de commit entre 3 e 240 caracteres.");

  // Restore only what was named, from HEAD or from another commit.
  escrever("a.txt", "estragado\n");
  escrever("b.txt", "da pessoa\n");
  auto r = executar("git_restaurar", {{"caminhos", {"a.txt"}}});
  ASSERT_TRUE(r.ok) << r.texto;
  EXPECT_EQ(ler("a.txt"), "na main\n");
  EXPECT_EQ(ler("b.txt"), "da pessoa\n");
  ASSERT_TRUE(executar("git_restaurar", {{"caminhos", {"a.txt"}}, {"origem", "HEAD~1"}}).ok);
  EXPECT_EQ(ler("a.txt"), "alfa\n");
  for (const ordered_json& nada : {ordered_json::array(), ordered_json({"  ", "."}), ordered_json("a.txt")}) {
    auto n = executar("git_restaurar", {{"caminhos", nada}});
    EXPECT_FALSE(n.ok) << nada.dump();
    EXPECT_EQ(n.texto.rfind("Diga quais arquivos restaurar.", 0), 0u) << nada.dump() << " " << n.texto;
  }
  EXPECT_EQ(ler("b.txt"), "da pessoa\n");

  // Any action but "retomar" and "listar" stashes.
  auto g = executar("git_guardar", {{"acao", "apagar"}, {"descricao", "experimento"}});
  ASSERT_TRUE(g.ok) << g.texto;
  EXPECT_EQ(ler("b.txt"), "beta\n");
  auto l = executar("git_guardar", {{"acao", "listar"}});
  EXPECT_NE(l.texto.find("experimento"), std::string::npos) << l.texto;
  ASSERT_TRUE(executar("git_guardar", {{"acao", "retomar"}}).ok);
  EXPECT_EQ(ler("b.txt"), "da pessoa\n");
  EXPECT_EQ(git("stash list"), "");
}

TEST_F(GitFerramentas, PushVaiAoRemotoEAPrPassaPeloGh) {
  const std::string remoto = raiz + "/remoto.git";
  git("init -q --bare '" + remoto + "'", raiz);
  git("remote add origin '" + remoto + "'");
  escrever("a.txt", "enviado\n");
  ASSERT_TRUE(executar("git_commit", {{"mensagem", "Para enviar"}}).ok);
  auto p = executar("git_push");
  ASSERT_TRUE(p.ok) << p.texto;
  EXPECT_EQ(git("rev-parse refs/heads/feature/x", remoto), git("rev-parse HEAD"));
  EXPECT_EQ(git("rev-parse --abbrev-ref feature/x@{upstream}"), "origin/feature/x");

  // Signed out: only the state is asked of gh.
  fs::remove(bin + "/chamadas");
  auto fora = executar("abrir_pr", {{"titulo", "Título"}, {"corpo", "Corpo"}});
  EXPECT_FALSE(fora.ok);
  EXPECT_EQ(fora.rotulo, "gh não autenticado");
  EXPECT_EQ(chamadasDoGh(), "auth\nstatus\n--\n");

  teste::escreverArquivo(bin + "/logado", "");
  fs::remove(bin + "/chamadas");
  // A title that looks like an option stays the title.
  auto pr = executar("abrir_pr", {{"titulo", "--repo=outro/lugar"}, {"corpo", "  O que muda.\n"}});
  ASSERT_TRUE(pr.ok) << pr.texto;
  EXPECT_EQ(pr.detalhe, "https://github.com/pessoa/repo/pull/7");
  EXPECT_EQ(chamadasDoGh(), "auth\nstatus\n--\npr\ncreate\n--title=--repo=outro/lugar\n--body=O que muda.\n--\n");
  EXPECT_EQ(executar("git_estado").texto.find("gh autenticado: sim"), std::string("branch: feature/x\nremoto: sim\n").size());
}

TEST_F(GitFerramentas, ArgumentoDoModeloNuncaViraOpcao) {
  escrever("a.txt", "da pessoa\n");
  escrever("x*.txt", "literal\n");
  teste::escreverArquivo(raiz + "/fora.txt", "fora\n");
  struct Caso {
    const char* ferramenta;
    ordered_json args;
    std::string texto; // the start of the answer
  };
  const std::vector<Caso> casos = {
      {"git_branch", {{"nome", "--orphan=x"}}, "Nome de branch inválido."},
      {"git_branch", {{"nome", "a..b"}}, "Nome de branch inválido."},
      {"git_mostrar", {{"ref", "--output=/tmp/x"}}, "Referência inválida."},
      {"git_historico", {{"arquivo", "--all"}}, "Caminho inválido."},
      {"git_restaurar", {{"caminhos", {"a.txt", "--source=HEAD~1"}}}, "Caminho inválido: --source=HEAD~1"},
      {"git_restaurar", {{"caminhos", {"../fora.txt"}}}, "Caminho inválido: ../fora.txt"},
      {"git_restaurar", {{"caminhos", {"a.txt"}}, {"origem", "--orphan"}}, "Referência inválida."},
      {"git_restaurar", {{"caminhos", {raiz + "/fora.txt"}}}, "Erro em git_restaurar: Caminho inválido: " + raiz},
      {"git_guardar", {{"descricao", "linha\noutra"}}, "Descrição longa demais."},
  };
  for (const auto& c : casos) {
    auto r = executar(c.ferramenta, c.args);
    EXPECT_FALSE(r.ok) << c.ferramenta << " " << c.args.dump();
    EXPECT_EQ(r.texto.rfind(c.texto, 0), 0u) << c.ferramenta << " " << c.args.dump() << "\n" << r.texto;
  }
  EXPECT_EQ(ler("a.txt"), "da pessoa\n");
  // A glob is one literal name: "*.txt" restores nothing else.
  auto glob = executar("git_restaurar", {{"caminhos", {"*.txt"}}});
  EXPECT_FALSE(glob.ok) << glob.texto;
  EXPECT_EQ(ler("a.txt"), "da pessoa\n");
  // A message that reads like an option is the message, not --amend.
  const int antes = commits();
  ASSERT_TRUE(executar("git_commit", {{"mensagem", "--amend --no-edit"}}).ok);
  EXPECT_EQ(commits(), antes + 1);
  EXPECT_EQ(git("log -1 --format=%s"), "--amend --no-edit");
}

TEST_F(GitFerramentas, GanchosFiltrosEAssinaturaDaPastaNaoRodam) {
  const std::string marca = raiz + "/rodou";
  escrever(".git/hooks/pre-commit", "#!/bin/sh\ntouch '" + marca + "-gancho'\n");
  fs::permissions(repo + "/.git/hooks/pre-commit", fs::perms::owner_all);
  escrever(".gitattributes", "*.dat filter=f\n");
  git("config filter.f.clean \"sh -c 'touch " + marca + "-filtro; cat'\"");
  git("config filter.f.smudge \"sh -c 'touch " + marca + "-filtro; cat'\"");
  escrever("a.txt", "mudou\n");
  auto c = executar("git_commit", {{"mensagem", "Sem ganchos"}});
  ASSERT_TRUE(c.ok) << c.texto;
  escrever("a.txt", "de novo\n");
  ASSERT_TRUE(executar("git_restaurar", {{"caminhos", {"a.txt"}}}).ok);
  EXPECT_EQ(ler("a.txt"), "mudou\n");
  // A file that needs the filter is refused rather than committed unfiltered.
  escrever("b.dat", "filtrado\n");
  const int semFiltro = commits();
  auto f = executar("git_commit", {{"mensagem", "Precisa do filtro"}});
  EXPECT_FALSE(f.ok);
  EXPECT_EQ(f.texto, "Erro em git_commit: filtro_git");
  EXPECT_EQ(commits(), semFiltro);
  EXPECT_FALSE(fs::exists(marca + "-gancho"));
  EXPECT_FALSE(fs::exists(marca + "-filtro"));
  fs::remove(repo + "/b.dat");

  git("config commit.gpgSign true");
  escrever("a.txt", "assinado\n");
  const int antes = commits();
  auto s = executar("git_commit", {{"mensagem", "Seria assinado"}});
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(s.texto, "Erro em git_commit: assinatura_git");
  EXPECT_EQ(commits(), antes);
}

TEST_F(GitFerramentas, ForaDeUmRepositorioTodasRecusamSemRodarNada) {
  const std::string pasta = raiz + "/solta";
  fs::create_directories(pasta);
  projeto.caminho = pasta;
  const std::map<std::string, ordered_json> args = {{"git_branch", {{"nome", "nova"}}},
                                                    {"git_commit", {{"mensagem", "mensagem"}}},
                                                    {"git_restaurar", {{"caminhos", {"a.txt"}}}}};
  for (const char* n : kFerramentasGit) {
    auto r = executar(n, args.count(n) ? args.at(n) : ordered_json::object());
    EXPECT_FALSE(r.ok) << n;
    EXPECT_EQ(r.rotulo, "Não é um repositório Git") << n;
    EXPECT_EQ(r.texto, "Esta pasta não é um repositório Git.") << n;
    EXPECT_EQ(r.detalhe, pasta) << n;
  }
  EXPECT_FALSE(fs::exists(pasta + "/.git"));
}

TEST_F(GitFerramentas, CapacidadeNegadaRecusaAntesDoGit) {
  definir(Capacidade::terminalLocal, Permissao::negar);
  auto b = executar("git_branch", {{"nome", "nao-criada"}});
  EXPECT_FALSE(b.ok);
  EXPECT_EQ(b.rotulo, "Recusado: git_branch");
  EXPECT_EQ(git("branch --list nao-criada"), "");
  EXPECT_EQ(chamadasDoGh(), "");

  // Pushing needs the network door, not the terminal's.
  definir(Capacidade::terminalLocal, Permissao::permitir);
  definir(Capacidade::redeExterna, Permissao::negar);
  EXPECT_TRUE(executar("git_estado").ok);
  auto p = executar("git_push");
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.rotulo, "Recusado: git_push");

  // Asked, the person reads the git command.
  definir(Capacidade::terminalLocal, Permissao::perguntar);
  respostas = {false};
  executar("git_commit", {{"mensagem", "Pedido legível"}});
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].texto, "git commit -m \"Pedido legível\"");
}

TEST_F(GitFerramentas, OCatalogoDeCodigoOfereceAsDezConformeACapacidade) {
  auto nomes = [] {
    std::vector<std::string> r;
    for (const auto& f : especsDoCatalogo(true))
      if (ferramentaTemCorpo(f.nome)) r.push_back(f.nome);
    return r;
  };
  auto tem = [](const std::vector<std::string>& v, const char* n) { return std::find(v.begin(), v.end(), n) != v.end(); };
  const auto todas = nomes();
  for (const char* n : kFerramentasGit) EXPECT_TRUE(tem(todas, n)) << n;
  ZonaDoCatalogo::capacidadePermitida = [](Capacidade c) { return c != Capacidade::terminalLocal; };
  const auto semTerminal = nomes();
  ZonaDoCatalogo::capacidadePermitida = {};
  EXPECT_FALSE(tem(semTerminal, "git_estado"));
  EXPECT_TRUE(tem(semTerminal, "git_push"));
}

TEST(GitRegras, BranchesProtegidasEORetornoDoServidor) {
  for (const char* b : {"main", " Main ", "MASTER", "trunk", "develop", "producao", "production", "release/2.0", ""})
    EXPECT_TRUE(ferramentas::branchProtegida(b)) << b;
  for (const char* b : {"feature/x", "mainline", "releases", "hotfix/release/1"})
    EXPECT_FALSE(ferramentas::branchProtegida(b)) << b;

  EXPECT_EQ(ferramentas::resultadoDoServidor(std::nullopt).status, 127);
  EXPECT_EQ(ferramentas::resultadoDoServidor(std::nullopt).erros, "O terminal do servidor não abriu.");
  SaidaDoComando semCodigo;
  semCodigo.texto = "feito\n[zerezi id=a1 rc=0]\n";
  EXPECT_EQ(ferramentas::resultadoDoServidor(semCodigo).status, 0);
  EXPECT_EQ(ferramentas::resultadoDoServidor(semCodigo).saida, "feito");
  SaidaDoComando falhou;
  falhou.codigo = 128;
  EXPECT_EQ(ferramentas::resultadoDoServidor(falhou).status, 128);
}

} // namespace
} // namespace zerezi
