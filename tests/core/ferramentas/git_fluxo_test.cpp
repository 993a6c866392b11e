// The guided git flow and the hosting credentials on real repositories in
// temporary folders; gh and glab are scripts first on PATH that record their
// arguments and the variables that could carry a token.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "base/processo.hpp"
#include "core/ferramentas/git/git_fluxo.hpp"
#include "core/git/git_credenciais.hpp"
#include "tests/comum/arquivos.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

constexpr const char* kToken = "ghp_segredoDeTeste1234567890";

// One fake for both tools: arguments one per line then "--" in <tool>-args,
// the token variables in <tool>-env. "falhar" makes it fail quoting its
// token on standard error, as a chatty tool might.
constexpr const char* kFerramentaFalsa = R"(#!/bin/sh
dir=$(dirname "$0")
nome=$(basename "$0")
for a in "$@"; do printf '%s\n' "$a" >> "$dir/$nome-args"; done
echo -- >> "$dir/$nome-args"
printf 'GH_TOKEN=%s\nGITLAB_TOKEN=%s\nGH_HOST=%s\nGITLAB_HOST=%s\nCONFIG=%s%s\n' "$GH_TOKEN" "$GITLAB_TOKEN" \
  "$GH_HOST" "$GITLAB_HOST" "$GH_CONFIG_DIR" "$GLAB_CONFIG_DIR" > "$dir/$nome-env"
[ -n "$GH_CONFIG_DIR$GLAB_CONFIG_DIR" ] && [ -d "$GH_CONFIG_DIR$GLAB_CONFIG_DIR" ] && echo sim >> "$dir/$nome-env"
if [ -f "$dir/falhar" ]; then echo "HTTP 401: bad credentials for $GH_TOKEN$GITLAB_TOKEN" >&2; exit 1; fi
case "$1 $2" in
  "pr create") echo "https://github.com/pessoa/repo/pull/7" ;;
  "mr create") echo "https://gitlab.com/pessoa/repo/-/merge_requests/3" ;;
  "pr view") echo '{"number":7,"url":"https://github.com/pessoa/repo/pull/7","state":"OPEN","mergeable":"MERGEABLE","statusCheckRollup":[{"name":"ci","conclusion":"SUCCESS"}]}' ;;
  "auth status") exit 0 ;;
esac
exit 0
)";

class FluxoGitReal : public ::testing::Test {
protected:
  void SetUp() override {
    char* p = g_dir_make_tmp("git-fluxo-XXXXXX", nullptr);
    raiz = p;
    g_free(p);
    repo = raiz + "/repo";
    bin = raiz + "/bin";
    fs::create_directories(repo);
    fs::create_directories(bin);
    for (const char* f : {"gh", "glab"}) {
      teste::escreverArquivo(bin + "/" + f, kFerramentaFalsa);
      fs::permissions(bin + "/" + f, fs::perms::owner_all);
    }
    pathAntes = g_getenv("PATH") ? g_getenv("PATH") : "";
    g_setenv("PATH", (bin + ":" + pathAntes).c_str(), TRUE);
    git("init -q -b main");
    git("config user.email pessoa@exemplo.com");
    git("config user.name Pessoa");
    escrever("a.txt", "alfa\n");
    git("add -A");
    git("commit -q -m inicial");
  }
  void TearDown() override {
    g_setenv("PATH", pathAntes.c_str(), TRUE);
    fs::remove_all(raiz);
  }
  std::string git(const std::string& args, const std::string& pasta = {}) {
    std::string s = teste::saidaDoGit(pasta.empty() ? repo : pasta, args);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  void escrever(const std::string& nome, const std::string& conteudo) {
    fs::create_directories(fs::path(repo + "/" + nome).parent_path());
    teste::escreverArquivo(repo + "/" + nome, conteudo);
  }
  std::string registro(const std::string& nome) {
    std::error_code e;
    return fs::exists(bin + "/" + nome, e) ? teste::lerArquivo(bin + "/" + nome) : std::string();
  }
  // A credential layer of one account whose token sits in a map.
  CredenciaisGit credenciais(ExecutorGitComAmbiente executor = {}) {
    return CredenciaisGit(
        "conta1", [this] { return donoAtual; },
        [this](std::string chave) -> base::Tarefa<std::optional<std::string>> {
          ++leituras;
          auto it = cofre.find(chave);
          co_return it == cofre.end() ? std::nullopt : std::optional<std::string>(it->second);
        },
        [this](std::string chave, std::string valor) -> base::Tarefa<void> {
          cofre[chave] = valor;
          co_return;
        },
        std::move(executor));
  }
  // A branch that origin holds at HEAD, without a network.
  void comoEnviada(const std::string& branch) {
    git("update-ref refs/remotes/origin/" + branch + " HEAD");
    git("config branch." + branch + ".remote origin");
    git("config branch." + branch + ".merge refs/heads/" + branch);
  }

  std::string raiz, repo, bin, pathAntes;
  std::string donoAtual = "conta1";
  std::map<std::string, std::string> cofre;
  int leituras = 0;
};

TEST_F(FluxoGitReal, CriaBranchRegistraEEnviaAUmRemotoNuDeVerdade) {
  const std::string remoto = raiz + "/remoto.git";
  git("init -q --bare '" + remoto + "'", raiz);
  FluxoGit fluxo(repo);
  auto antes = base::rodar(fluxo.estado(false));
  EXPECT_TRUE(antes.repositorio);
  EXPECT_FALSE(antes.temRemoto);
  EXPECT_TRUE(base::rodar(fluxo.push()).ok == false);

  ASSERT_TRUE(base::rodar(fluxo.criarBranch("  feature/guiada ")).ok);
  git("remote add origin '" + remoto + "'");
  escrever("a.txt", "alfa mudado\n");
  escrever("novo/b.txt", "beta\n");
  const auto sujo = base::rodar(fluxo.estado(false));
  EXPECT_EQ(sujo.branch, "feature/guiada");
  EXPECT_TRUE(sujo.temRemoto);
  ASSERT_EQ(sujo.arquivos.size(), 2u);
  EXPECT_EQ(sujo.arquivos[0], " M a.txt");
  EXPECT_EQ(FluxoGit::sugerirMensagem(sujo), "Atualiza a.txt, novo/");

  const auto c = base::rodar(fluxo.commit("Muda a e cria b"));
  ASSERT_TRUE(c.ok) << c.texto;
  EXPECT_EQ(git("status --porcelain"), "");
  const auto p = base::rodar(fluxo.push());
  ASSERT_TRUE(p.ok) << p.texto;
  EXPECT_EQ(git("rev-parse refs/heads/feature/guiada", remoto), git("rev-parse HEAD"));
  EXPECT_EQ(git("rev-parse --abbrev-ref feature/guiada@{upstream}"), "origin/feature/guiada");
  EXPECT_EQ(git("show feature/guiada:novo/b.txt", remoto), "beta");

  // Detached: nothing to push, and no request can be addressed.
  git("checkout -q --detach");
  EXPECT_EQ(base::rodar(fluxo.push()).texto, "Crie ou selecione uma branch antes de enviar.");
  EXPECT_EQ(base::rodar(fluxo.comentarPr("Um comentário")).texto, "Confira a branch antes de confirmar.");
  EXPECT_FALSE(base::rodar(fluxo.pullRequestAtual()).existe);

  git("checkout -q feature/guiada");
  git("config commit.gpgSign true");
  escrever("a.txt", "assinado\n");
  EXPECT_THROW(base::rodar(fluxo.commit("Seria assinado")), FalhaGitParalelo);
  EXPECT_EQ(git("diff --cached --name-only"), "");
}

TEST_F(FluxoGitReal, EntradasRecusadasNaoRodamNada) {
  std::vector<std::string> rodados;
  ExecutorGit gravador = [&](std::string programa, std::vector<std::string> args,
                             std::string) -> base::Tarefa<base::ResultadoDeProcesso> {
    std::string linha = programa;
    for (const auto& a : args) linha += " " + a;
    rodados.push_back(linha);
    base::ResultadoDeProcesso r;
    if (args.size() == 2 && args[0] == "branch") r.saida = "feature/x\n";
    co_return r;
  };
  FluxoGit fluxo(repo, HospedagemGit::gitlab, gravador);
  const std::string n80 = "a" + std::string(79, 'b');
  struct Caso {
    const char* nome;
    std::function<base::Tarefa<ResultadoGit>()> passo;
    std::string recusa; // empty: the step runs
  };
  const std::vector<Caso> casos = {
      {"branch de 80", [&] { return fluxo.criarBranch(n80); }, ""},
      {"branch de 81", [&] { return fluxo.criarBranch(n80 + "c"); }, "Nome de branch inválido."},
      {"branch com hífen", [&] { return fluxo.criarBranch("-D"); }, "Nome de branch inválido."},
      {"branch com ponto", [&] { return fluxo.criarBranch(".oculta"); }, "Nome de branch inválido."},
      {"branch .lock", [&] { return fluxo.criarBranch("a.lock"); }, "Nome de branch inválido."},
      {"branch com /", [&] { return fluxo.criarBranch("a/"); }, "Nome de branch inválido."},
      {"branch com ..", [&] { return fluxo.criarBranch("a..b"); }, "Nome de branch inválido."},
      {"commit de 2", [&] { return fluxo.commit("ab"); }, "Use uma mensagem de commit entre 3 e 240 caracteres."},
      {"commit de 241", [&] { return fluxo.commit(std::string(241, 'x')); },
       "Use uma mensagem de commit entre 3 e 240 caracteres."},
      {"commit de 2 linhas", [&] { return fluxo.commit("um\ndois"); },
       "Use uma mensagem de commit entre 3 e 240 caracteres."},
      {"histórico com hífen", [&] { return fluxo.historico("--output=x", 5); }, "Caminho inválido."},
      {"mostrar intervalo", [&] { return fluxo.mostrar("HEAD..main"); }, "Referência inválida."},
      {"mostrar com hífen", [&] { return fluxo.mostrar("--output=/tmp/x"); }, "Referência inválida."},
      {"restaurar em branco", [&] { return fluxo.restaurar({" ", ""}, ""); },
       "Diga quais arquivos restaurar. Restaurar a pasta inteira apagaria também o que a pessoa escreveu à mão."},
      {"restaurar hífen", [&] { return fluxo.restaurar({"a.txt", "-f"}, ""); }, "Caminho inválido: -f"},
      {"guardar 121", [&] { return fluxo.guardar(std::string(121, 'x')); }, "Descrição longa demais."},
      {"título de 2", [&] { return fluxo.abrirPr("", "ab"); }, "Título da PR inválido."},
      {"corpo '-' no gitlab", [&] { return fluxo.abrirPr(" - ", "Título"); }, "Descrição da PR inválida."},
      {"comentário curto", [&] { return fluxo.comentarPr("ok"); }, "Comentário precisa ter entre 3 e 10000 caracteres."},
      {"linha 0", [&] { return fluxo.comentarLinhaPr("a.txt", "Comentário", 0); }, "Arquivo, linha ou comentário inválido."},
      {"linha absoluta", [&] { return fluxo.comentarLinhaPr("/a.txt", "Comentário", 1); },
       "Arquivo, linha ou comentário inválido."},
      {"linha com ..", [&] { return fluxo.comentarLinhaPr("a/../b", "Comentário", 1); },
       "Arquivo, linha ou comentário inválido."},
      {"estratégia", [&] { return fluxo.mesclarPr("octopus"); }, "Estratégia de merge inválida."},
      {"check sem execução", [&] { return fluxo.reexecutarCheck({"ci", "FAILURE", "https://exemplo/x"}); },
       "Este check não possui uma execução falha reexecutável."},
      {"check que passou",
       [&] { return fluxo.reexecutarCheck({"ci", "success", "https://github.com/a/b/actions/runs/9"}); },
       "Este check não possui uma execução falha reexecutável."},
      {"base de 128", [&] { return fluxo.atualizarComBase("m" + std::string(127, 'a')); }, ""},
      {"base de 129", [&] { return fluxo.atualizarComBase("m" + std::string(128, 'a')); }, "Branch base inválida."},
      {"base com hífen", [&] { return fluxo.atualizarComBase("--upload-pack=x"); }, "Branch base inválida."},
  };
  for (const auto& c : casos) {
    rodados.clear();
    const auto r = base::rodar(c.passo());
    if (c.recusa.empty()) {
      EXPECT_FALSE(rodados.empty()) << c.nome;
    } else {
      EXPECT_FALSE(r.ok) << c.nome;
      EXPECT_EQ(r.texto, c.recusa) << c.nome;
      // Only the branch question may run before a refusal.
      for (const auto& l : rodados) EXPECT_EQ(l, "git branch --show-current") << c.nome;
    }
  }
  rodados.clear();
  base::rodar(fluxo.reexecutarCheck({"ci", "FAILURE", "https://github.com/a/b/actions/runs/42/job/1"}));
  ASSERT_EQ(rodados.size(), 1u);
  EXPECT_EQ(rodados[0], "gh run rerun 42 --failed");
  rodados.clear();
  base::rodar(fluxo.comentarLinhaPr("src\\a.txt", "Comentário", 3));
  ASSERT_GE(rodados.size(), 2u);
  EXPECT_EQ(rodados[1], "gh pr view feature/x --json number,headRefOid");
}

TEST_F(FluxoGitReal, PedidoLidoDoGhEDoGlab) {
  struct Caso {
    const char* nome;
    HospedagemGit h;
    const char* json;
    bool existe;
    std::int64_t numero;
    std::size_t checks;
    bool ci;
  };
  const Caso casos[] = {
      {"gh com checks", HospedagemGit::github,
       R"({"number":7,"url":"u","state":"OPEN","mergeable":"mergeable","statusCheckRollup":[{"name":"a","conclusion":"SUCCESS"},{"context":"b","state":"skipped"},3]})",
       true, 7, 2, true},
      {"gh sem checks", HospedagemGit::github, R"({"number":8,"state":"OPEN"})", true, 8, 0, false},
      {"gh falho", HospedagemGit::github,
       R"({"number":9,"statusCheckRollup":[{"name":"a","conclusion":"SUCCESS"},{"context":"b","state":"FAILURE"}]})",
       true, 9, 2, false},
      {"glab com pipeline", HospedagemGit::gitlab,
       R"({"iid":3,"web_url":"w","state":"opened","merge_status":"can_be_merged","head_pipeline":{"status":"success","web_url":"p"}})",
       true, 3, 1, true},
      {"glab sem pipeline", HospedagemGit::gitlab, R"({"iid":4,"head_pipeline":null})", true, 4, 0, false},
      {"não é objeto", HospedagemGit::github, "[1,2]", false, 0, 0, false},
      {"quebrado", HospedagemGit::github, "{", false, 0, 0, false},
  };
  for (const auto& c : casos) {
    const auto e = FluxoGit::lerPullRequest(c.json, c.h);
    EXPECT_EQ(e.existe, c.existe) << c.nome;
    EXPECT_EQ(e.numero, c.numero) << c.nome;
    EXPECT_EQ(e.checks.size(), c.checks) << c.nome;
    EXPECT_EQ(e.ciAprovada(), c.ci) << c.nome;
  }
  const auto gh = FluxoGit::lerPullRequest(casos[0].json, HospedagemGit::github);
  EXPECT_EQ(gh.checks[1].nome, "b");
  EXPECT_EQ(gh.checks[1].situacao, "skipped");
  const auto glab = FluxoGit::lerPullRequest(casos[3].json, HospedagemGit::gitlab);
  EXPECT_EQ(glab.checks[0].nome, "Pipeline");
  EXPECT_EQ(glab.mesclavel, "can_be_merged");
  EXPECT_EQ((CheckPullRequest{"x", "FAILURE", "https://github.com/a/b/actions/runs/123/job/4"}).execucaoId(), 123);
  EXPECT_FALSE((CheckPullRequest{"x", "FAILURE", "https://github.com/a/b/checks"}).execucaoId());
}

TEST_F(FluxoGitReal, PedidoAbertoComOTokenSoNoAmbiente) {
  auto cred = credenciais();
  base::rodar(cred.salvar(CredenciaisGit::kHostGithub, kToken));
  base::rodar(cred.salvar(CredenciaisGit::kHostGitlab, kToken));
  git("checkout -q -b feature/pr");
  struct Caso {
    const char* ferramenta;
    HospedagemGit h;
    const char* remoto;
    std::string args;
    std::string url;
  };
  const Caso casos[] = {
      {"gh", HospedagemGit::github, "https://github.com/pessoa/repo.git",
       "pr\ncreate\n--head=feature/pr\n--title=--repo=outro/lugar\n--body=O que muda.\n--repo\n"
       "https://github.com/pessoa/repo.git\n--\n",
       "https://github.com/pessoa/repo/pull/7"},
      {"glab", HospedagemGit::gitlab, "https://gitlab.com/pessoa/repo.git",
       "mr\ncreate\n--yes\n--push=false\n--source-branch=feature/pr\n--title=--repo=outro/lugar\n--description=O que "
       "muda.\n--repo\nhttps://gitlab.com/pessoa/repo.git\n--\n",
       "https://gitlab.com/pessoa/repo/-/merge_requests/3"},
  };
  for (const auto& c : casos) {
    git("remote remove origin");
    git(std::string("remote add origin ") + c.remoto);
    FluxoGit fluxo(repo, c.h, cred.comoExecutor(), true);
    // Not pushed yet: refused before the tool runs.
    EXPECT_EQ(base::rodar(fluxo.abrirPr("Corpo", "Título")).texto, "Confirme o push da branch antes de criar a PR.");
    EXPECT_EQ(registro(std::string(c.ferramenta) + "-args"), "") << c.ferramenta;
    comoEnviada("feature/pr");
    const auto r = base::rodar(fluxo.abrirPr("  O que muda.\n", "--repo=outro/lugar"));
    ASSERT_TRUE(r.ok) << c.ferramenta << ": " << r.texto;
    EXPECT_EQ(r.url, c.url);
    const std::string args = registro(std::string(c.ferramenta) + "-args");
    EXPECT_EQ(args, c.args);
    EXPECT_EQ(args.find(kToken), std::string::npos);
    const std::string env = registro(std::string(c.ferramenta) + "-env");
    EXPECT_NE(env.find(std::string(c.h == HospedagemGit::github ? "GH_TOKEN=" : "GITLAB_TOKEN=") + kToken),
              std::string::npos)
        << env;
    // A fresh configuration folder of its own, gone after the run.
    EXPECT_NE(env.find("CONFIG=/"), std::string::npos);
    EXPECT_NE(env.find("\nsim\n"), std::string::npos);
    const auto pasta = env.substr(env.find("CONFIG=") + 7, env.find('\n', env.find("CONFIG=")) - env.find("CONFIG=") - 7);
    EXPECT_NE(pasta.find("zerezi-git-cli-"), std::string::npos);
    EXPECT_FALSE(fs::exists(pasta));

    // A failing tool that quotes the token: the text shown has it masked.
    teste::escreverArquivo(bin + "/falhar", "");
    const auto falha = base::rodar(fluxo.abrirPr("Corpo", "Outro título"));
    EXPECT_FALSE(falha.ok);
    EXPECT_EQ(falha.texto.find(kToken), std::string::npos) << falha.texto;
    EXPECT_NE(falha.texto.find("bad credentials for [redigido]"), std::string::npos) << falha.texto;
    fs::remove(bin + "/falhar");
    git("update-ref -d refs/remotes/origin/feature/pr");
  }
  // gh against a GitLab remote, and a tool that is neither, never start.
  FluxoGit trocado(repo, HospedagemGit::github, cred.comoExecutor());
  try {
    base::rodar(trocado.abrirPr("", "Título"));
    ADD_FAILURE() << "gh ran against a GitLab remote";
  } catch (const FalhaGitParalelo& f) {
    EXPECT_EQ(f.codigo, "host_git");
  }
  EXPECT_THROW(base::rodar(cred.executar("sh", {"-c", "true"}, repo)), FalhaGitParalelo);
}

TEST_F(FluxoGitReal, GitComTokenSoPeloAmbienteEMascaradoNosErros) {
  std::vector<ParesDeAmbiente> ambientes;
  std::vector<std::string> comandos;
  // Real git for everything; the transport command is played by a shell
  // that prints the environment git would get, as a verbose failure might.
  auto cred = credenciais([&](std::string programa, std::vector<std::string> args, std::string pasta,
                              ParesDeAmbiente ambiente) -> base::Tarefa<base::ResultadoDeProcesso> {
    std::string linha = programa;
    for (const auto& a : args) linha += " " + a;
    comandos.push_back(linha);
    if (programa == "git" && !args.empty() && args[0] == "push") {
      ambientes.push_back(ambiente);
      base::OpcoesDeProcesso o;
      o.ambiente = ambiente;
      auto t = base::executarProcesso({"sh", "-c", "env | grep '^GIT_CONFIG_' >&2; exit 128"}, o);
      auto r = co_await std::move(t);
      co_return r;
    }
    auto t = executarGitComAmbiente(programa, std::move(args), std::move(pasta), std::move(ambiente));
    auto r = co_await std::move(t);
    co_return r;
  });
  // Not a transport: no token read, no remote asked.
  auto st = base::rodar(cred.executar("git", {"status", "--short"}, repo));
  EXPECT_EQ(st.status, 0);
  EXPECT_EQ(leituras, 0);
  EXPECT_EQ(comandos, std::vector<std::string>{"git status --short"});

  git("remote add origin https://github.com/pessoa/repo.git");
  EXPECT_THROW(base::rodar(cred.executar("git", {"push", "origin", "main"}, repo)), FalhaGitParalelo); // no token
  base::rodar(cred.salvar(CredenciaisGit::kHostGithub, kToken));
  git("config http.proxy http://intermediario:3128");
  FluxoGit fluxo(repo, HospedagemGit::github, cred.comoExecutor());
  const auto p = base::rodar(fluxo.push());
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.texto.find(kToken), std::string::npos) << p.texto;
  EXPECT_NE(p.texto.find("Authorization: Basic [redigido]"), std::string::npos) << p.texto;
  ASSERT_EQ(ambientes.size(), 1u);
  std::map<std::string, std::string> valores;
  std::vector<std::pair<std::string, std::string>> pares;
  for (const auto& [k, v] : ambientes[0]) valores[k] = v;
  const int n = std::stoi(valores.at("GIT_CONFIG_COUNT"));
  for (int i = 0; i < n; ++i)
    pares.emplace_back(valores.at("GIT_CONFIG_KEY_" + std::to_string(i)), valores.at("GIT_CONFIG_VALUE_" + std::to_string(i)));
  EXPECT_EQ(pares.front(), (std::pair<std::string, std::string>{"http.proxy", ""}));
  gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>((std::string("x-access-token:") + kToken).data()),
                               std::string("x-access-token:").size() + std::string(kToken).size());
  EXPECT_EQ(pares.back(), (std::pair<std::string, std::string>{"http.https://github.com/pessoa/repo.git.extraHeader",
                                                              std::string("Authorization: Basic ") + b64}));
  g_free(b64);
  for (const auto& c : comandos) EXPECT_EQ(c.find(kToken), std::string::npos) << c;

  struct Recusa {
    const char* nome;
    std::string preparar;
    std::string codigo;
  };
  const Recusa recusas[] = {
      {"certificado do cliente", "config http.sslCert /tmp/cert.pem", "transporte_git"},
      {"resolve trocado", "config http.curloptResolve github.com:443:10.0.0.1", "transporte_git"},
      {"segundo endereço de push", "remote set-url --add --push origin https://github.com/outro/repo.git", "host_git"},
      {"forma curta", "remote set-url origin git@github.com:pessoa/repo.git", "host_git"},
  };
  for (const auto& r : recusas) {
    git("config --unset-all http.sslCert");
    git("config --unset-all http.curloptResolve");
    git("remote remove origin");
    git("remote add origin https://github.com/pessoa/repo.git");
    git(r.preparar);
    try {
      base::rodar(cred.executar("git", {"push", "origin", "main"}, repo));
      ADD_FAILURE() << r.nome;
    } catch (const FalhaGitParalelo& f) {
      EXPECT_EQ(f.codigo, r.codigo) << r.nome;
    }
  }
  EXPECT_EQ(ambientes.size(), 1u);
}

TEST_F(FluxoGitReal, CredenciaisGuardadasPorContaERevogadasComATroca) {
  struct Endereco {
    const char* endereco;
    std::optional<std::string> host;
  };
  const Endereco enderecos[] = {
      {"https://github.com/a/b.git", "github.com"},
      {"https://GitHub.com:443/a/b", "github.com"},
      {"https://gitlab.com/a/b", "gitlab.com"},
      {"git@github.com:a/b.git", "github.com"},
      {"https://pessoa@github.com/a/b", std::nullopt},
      {"https://github.com:8443/a/b", std::nullopt},
      {"https://github.com/a/b?x=1", std::nullopt},
      {"https://github.com/a/b#x", std::nullopt},
      {"http://github.com/a/b", std::nullopt},
      {"https://github.com.evil.example/a", std::nullopt},
      {"git@GitHub.com:a/b", std::nullopt},
      {"ssh://git@github.com/a/b", std::nullopt},
  };
  for (const auto& e : enderecos) EXPECT_EQ(CredenciaisGit::hostDoRemoto(e.endereco), e.host) << e.endereco;

  auto cred = credenciais();
  struct Token {
    std::string token;
    bool aceito;
  };
  const Token tokens[] = {{std::string(4096, 't'), true},
                          {std::string(4097, 't'), false},
                          {"com espaço", false},
                          {"com\nlinha", false},
                          {"   ", false}};
  for (const auto& t : tokens) {
    cofre.clear();
    if (t.aceito) {
      base::rodar(cred.salvar("github.com", t.token));
      EXPECT_EQ(cofre.at("git_token_conta1_github.com"), t.token);
    } else {
      EXPECT_THROW(base::rodar(cred.salvar("github.com", t.token)), FalhaGitParalelo) << t.token.size();
      EXPECT_TRUE(cofre.empty());
    }
  }
  EXPECT_THROW(base::rodar(cred.salvar("exemplo.com", "tok")), FalhaGitParalelo);

  donoAtual = "conta2";
  EXPECT_THROW(cred.conferir(), FalhaGitParalelo);
  donoAtual = "conta1";
  // Once revoked, for good: switching back does not bring it back.
  try {
    base::rodar(cred.executar("git", {"status"}, repo));
    ADD_FAILURE() << "ran after the account changed";
  } catch (const FalhaGitParalelo& f) {
    EXPECT_EQ(f.codigo, "conta");
  }
}

TEST_F(FluxoGitReal, ConflitoLidoResolvidoComCopiaEDevolvidoQuandoOAddFalha) {
  escrever("c.txt", "base\n");
  escrever("d.txt", "d base\n");
  git("add -A");
  git("commit -q -m base");
  git("checkout -q -b outra");
  escrever("c.txt", "deles\n");
  escrever("d.txt", "d deles\n");
  git("commit -q -am deles");
  git("checkout -q main");
  escrever("c.txt", "nossa\n");
  escrever("d.txt", "d nossa\n");
  fs::permissions(repo + "/c.txt", fs::perms(0755));
  git("commit -q -am nossa");
  git("merge -q outra");
  FluxoGit fluxo(repo);
  EXPECT_EQ(base::rodar(fluxo.conflitos()), (std::vector<std::string>{"c.txt", "d.txt"}));

  const auto c = base::rodar(fluxo.carregarConflito(" c.txt "));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->base, "base\n");
  EXPECT_EQ(c->nossa, "nossa\n");
  EXPECT_EQ(c->deles, "deles\n");
  for (const char* fora : {"a.txt", ".git/config", "../c.txt", "-c.txt", ".GIT./x"})
    EXPECT_FALSE(base::rodar(fluxo.carregarConflito(fora))) << fora;

  const struct {
    const char* caminho;
    const char* conteudo;
    const char* texto;
  } recusas[] = {
      {"c.txt", "nossa\n=======\ndeles\n", "Arquivo ou resultado de conflito inválido."},
      {"../fora.txt", "x\n", "Arquivo ou resultado de conflito inválido."},
      // Reaches git only after "--" or behind ":1:", so it is a name, never an option.
      {"-c.txt", "x\n", "O arquivo não está marcado como conflito pelo Git."},
      {"a.txt", "x\n", "O arquivo não está marcado como conflito pelo Git."},
  };
  for (const auto& r : recusas) EXPECT_EQ(base::rodar(fluxo.resolverConflito(r.caminho, r.conteudo)).texto, r.texto);

  const std::string antes = teste::lerArquivo(repo + "/c.txt");
  const auto r = base::rodar(fluxo.resolverConflito("c.txt", "nossa e deles\n"));
  ASSERT_TRUE(r.ok) << r.texto;
  const std::string prefixo = "Conflito resolvido e marcado no Git. Backup: ";
  ASSERT_EQ(r.texto.rfind(prefixo, 0), 0u);
  const std::string copia = r.texto.substr(prefixo.size());
  EXPECT_NE(copia.find("/.git/zerezi-conflicts/"), std::string::npos);
  EXPECT_EQ(teste::lerArquivo(copia), antes);
  EXPECT_EQ(teste::lerArquivo(repo + "/c.txt"), "nossa e deles\n");
  EXPECT_EQ(fs::status(repo + "/c.txt").permissions() & fs::perms::mask, fs::perms(0755));
  EXPECT_EQ(base::rodar(fluxo.conflitos()), std::vector<std::string>{"d.txt"});
  EXPECT_EQ(localizarSaidaGit(r.texto).substr(localizarSaidaGit(r.texto).size() - copia.size()), copia);

  // git add fails (the index is locked): the previous bytes come back.
  const std::string antesD = teste::lerArquivo(repo + "/d.txt");
  teste::escreverArquivo(repo + "/.git/index.lock", "");
  const auto f = base::rodar(fluxo.resolverConflito("d.txt", "resolvido\n"));
  EXPECT_FALSE(f.ok);
  EXPECT_EQ(teste::lerArquivo(repo + "/d.txt"), antesD);
  fs::remove(repo + "/.git/index.lock");
  EXPECT_EQ(base::rodar(fluxo.conflitos()), std::vector<std::string>{"d.txt"});
}

// The state's commands run at once on the real runner and give the same state
// as one after another would: the dirty files, the branch, the remote.
TEST_F(FluxoGitReal, EstadoRodaSeusComandosAoMesmoTempo) {
  escrever("a.txt", "beta\n");
  escrever("novo.txt", "n\n");
  git("remote add origin " + raiz + "/nenhum.git");
  git("switch -q -c feature/y");
  for (const bool autenticacao : {true, false}) {
    SCOPED_TRACE(autenticacao ? "com autenticação" : "sem autenticação");
    int emCurso = 0, maximo = 0;
    std::vector<std::string> programas;
    ExecutorGit contador = [&](std::string programa, std::vector<std::string> args,
                               std::string pasta) -> base::Tarefa<base::ResultadoDeProcesso> {
      programas.push_back(programa + " " + (args.empty() ? "" : args[0]));
      maximo = std::max(maximo, ++emCurso);
      auto t = git_paralelo::executarGitLocal(programa, std::move(args), std::move(pasta));
      auto r = co_await std::move(t);
      --emCurso;
      co_return r;
    };
    FluxoGit fluxo(repo, HospedagemGit::github, contador);
    auto t = fluxo.estado(autenticacao);
    const EstadoGit e = base::rodar(std::move(t));
    EXPECT_TRUE(e.repositorio);
    EXPECT_EQ(e.branch, "feature/y");
    EXPECT_EQ(e.arquivos, (std::vector<std::string>{" M a.txt", "?? novo.txt"}));
    EXPECT_TRUE(e.temRemoto);
    EXPECT_EQ(e.autenticado, autenticacao);
    // rev-parse alone first, then the rest together.
    EXPECT_EQ(maximo, autenticacao ? 4 : 3);
    EXPECT_EQ(programas.size(), autenticacao ? 5u : 4u);
    EXPECT_EQ(emCurso, 0);
  }
}

} // namespace
} // namespace zerezi
