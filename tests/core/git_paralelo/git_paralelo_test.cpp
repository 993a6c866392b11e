// Parallel-task areas on real repositories in temporary folders: creation,
// checks, rebase and merge with and without conflicts, and the lock.
#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/git_paralelo/git_paralelo.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

class AreasParalelas : public ::testing::Test {
protected:
  void SetUp() override {
    char* p = g_dir_make_tmp("areas-paralelas-XXXXXX", nullptr);
    raiz = fs::canonical(p).string();
    g_free(p);
    projeto = raiz + "/projeto";
    areas = raiz + "/areas-paralelas";
    fs::create_directories(projeto);
    git("init -q -b main");
    git("config user.email pessoa@exemplo.com");
    git("config user.name Pessoa");
    escrever("a.txt", "um\ndois\ntres\n");
    escrever(".gitignore", "*.log\n");
    git("add -A");
    git("commit -q -m inicial");
  }
  void TearDown() override { fs::remove_all(raiz); }

  std::string git(const std::string& args, const std::string& pasta = {}) {
    auto s = teste::saidaDoGit(pasta.empty() ? projeto : pasta, args);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  void escrever(const std::string& nome, const std::string& conteudo, const std::string& pasta = {}) {
    const std::string caminho = (pasta.empty() ? projeto : pasta) + "/" + nome;
    fs::create_directories(fs::path(caminho).parent_path());
    teste::escreverArquivo(caminho, conteudo);
  }
  AreaGitParalela criar(const std::string& titulo = "Corrigir o login") {
    return base::rodar(GitParalelo().criar({}, titulo, projeto, areas));
  }
  template <typename F>
  std::string codigoDe(F&& f) {
    try {
      f();
    } catch (const FalhaGitParalelo& e) {
      return e.codigo;
    }
    return {};
  }
  void commitNaArea(const AreaGitParalela& area, const std::string& arquivo, const std::string& conteudo) {
    escrever(arquivo, conteudo, area.caminho);
    git("add -A", area.caminho);
    git("commit -q -m tarefa", area.caminho);
  }

  std::string raiz, projeto, areas;
};

TEST_F(AreasParalelas, CriarFazUmaWorktreeNumaBranchPropriaSemTocarNoProjeto) {
  const std::string head = git("rev-parse HEAD");
  const auto area = criar("Corrigir o login!");
  EXPECT_TRUE(std::regex_match(area.branch, std::regex("zerezi/corrigir-o-login-[0-9]{16}-[0-9a-f]{1,8}")))
      << area.branch;
  EXPECT_EQ(area.branch, "zerezi/corrigir-o-login-" + area.id);
  EXPECT_EQ(area.origem, projeto);
  EXPECT_EQ(area.caminho, areas + "/" + area.id);
  EXPECT_EQ(area.branch_base, "main");
  EXPECT_EQ(area.commit_base, head);
  EXPECT_EQ(git("branch --show-current", area.caminho), area.branch);
  EXPECT_EQ(teste::lerArquivo(area.caminho + "/a.txt"), "um\ndois\ntres\n");
  EXPECT_EQ(git("branch --show-current"), "main");
  EXPECT_EQ(git("rev-parse HEAD"), head);
  EXPECT_EQ(git("status --porcelain"), "");
  EXPECT_TRUE(fs::is_regular_file(projeto + "/.git/zerezi-paralelo.lock"));
  base::rodar(GitParalelo().validar(area));

  const auto volta = AreaGitParalela::deJson(area.toJson());
  ASSERT_TRUE(volta);
  EXPECT_EQ(volta->toJson(), area.toJson());
  EXPECT_EQ(area.toJson().dump().find("{\"id\":"), 0u);
}

TEST_F(AreasParalelas, CriarRecusaProjetosQueNaoServem) {
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    std::string pasta, raizDasAreas, codigo;
  };
  const Caso casos[] = {
      {"subpasta", [&] { fs::create_directories(projeto + "/sub"); }, projeto + "/sub", areas, "raiz_do_repositorio"},
      {"nao rastreado", [&] { escrever("novo.txt", "x\n"); }, projeto, areas, "alteracoes_pendentes"},
      {"detached", [&] { git("checkout -q --detach"); }, projeto, areas, "branch_base"},
      {"raiz dentro", [] {}, projeto, projeto + "/areas", "raiz_privada"},
  };
  for (const auto& c : casos) {
    c.preparar();
    EXPECT_EQ(codigoDe([&] { base::rodar(GitParalelo().criar({}, "t", c.pasta, c.raizDasAreas)); }), c.codigo)
        << c.nome;
    fs::remove(projeto + "/novo.txt");
    git("checkout -q main");
  }
  EXPECT_TRUE(fs::is_directory(projeto + "/areas"));
  fs::remove(projeto + "/areas");
  // An ignored file does not count as a change.
  escrever("debug.log", "x\n");
  EXPECT_NO_THROW(criar());
}

TEST(SlugDaTarefa, MinusculasEHifensDeAteQuarentaLetras) {
  const std::pair<std::string, std::string> casos[] = {
      {"Corrigir Login!", "corrigir-login"},
      {"!!! ...", "tarefa"},
      {"ÉÀÇ", "tarefa"},
      {"Ação rápida", "a-o-r-pida"},
      {std::string(100, 'x'), std::string(100, 'x')},
  };
  for (const auto& [titulo, slug] : casos) EXPECT_EQ(GitParalelo::slugDoTitulo(titulo), slug) << titulo;
}

TEST_F(AreasParalelas, TituloLongoCortaOSlugEmQuarenta) {
  const auto area = criar(std::string(100, 'x'));
  EXPECT_EQ(area.branch, "zerezi/" + std::string(40, 'x') + "-" + area.id);
}

TEST_F(AreasParalelas, RebaseEJuntarSemConflito) {
  const auto area = criar();
  commitNaArea(area, "b.txt", "da tarefa\n");
  escrever("c.txt", "do projeto\n");
  git("add -A");
  git("commit -q -m projeto");
  const auto rebase = base::rodar(GitParalelo().rebase(area, {}));
  EXPECT_EQ(rebase.codigoSaida, 0) << rebase.erros;
  EXPECT_TRUE(fs::exists(area.caminho + "/c.txt"));
  const auto junta = base::rodar(GitParalelo().integrar(area, {}));
  EXPECT_EQ(junta.codigoSaida, 0) << junta.erros;
  // Always a merge commit, even though a fast-forward was possible.
  EXPECT_EQ(git("rev-list --parents -n 1 HEAD").size(), 3 * 40 + 2);
  EXPECT_EQ(teste::lerArquivo(projeto + "/b.txt"), "da tarefa\n");
  EXPECT_EQ(git("branch --show-current"), "main");
}

TEST_F(AreasParalelas, ConflitoDeMergeFicaPendenteNoProjetoAteAbortar) {
  const auto area = criar();
  commitNaArea(area, "a.txt", "um\nTAREFA\ntres\n");
  escrever("a.txt", "um\nPROJETO\ntres\n");
  git("commit -q -am projeto");
  const std::string head = git("rev-parse HEAD");
  const auto junta = base::rodar(GitParalelo().integrar(area, {}));
  EXPECT_NE(junta.codigoSaida, 0);
  EXPECT_EQ(base::rodar(GitParalelo().operacaoPendente(projeto)), "merge");
  // The pending merge is in the project, not in the area.
  EXPECT_EQ(codigoDe([&] { base::rodar(GitParalelo().finalizarOperacao(area, true, {}, false)); }), "sem_operacao");
  EXPECT_EQ(codigoDe([&] { base::rodar(GitParalelo().integrar(area, {})); }), "alteracoes_pendentes");
  const auto aborta = base::rodar(GitParalelo().finalizarOperacao(area, true, {}, true));
  EXPECT_EQ(aborta.codigoSaida, 0) << aborta.erros;
  EXPECT_EQ(base::rodar(GitParalelo().operacaoPendente(projeto)), "");
  EXPECT_EQ(git("rev-parse HEAD"), head);
  EXPECT_EQ(teste::lerArquivo(projeto + "/a.txt"), "um\nPROJETO\ntres\n");
}

TEST_F(AreasParalelas, ConflitoDeRebaseValidaPelaBranchEmRebaseEContinua) {
  const auto area = criar();
  commitNaArea(area, "a.txt", "um\nTAREFA\ntres\n");
  escrever("a.txt", "um\nPROJETO\ntres\n");
  git("commit -q -am projeto");
  const auto rebase = base::rodar(GitParalelo().rebase(area, {}));
  EXPECT_NE(rebase.codigoSaida, 0);
  EXPECT_EQ(git("branch --show-current", area.caminho), "");
  base::rodar(GitParalelo().validar(area));
  escrever("a.txt", "um\nJUNTOS\ntres\n", area.caminho);
  git("add a.txt", area.caminho);
  const auto continua = base::rodar(GitParalelo().finalizarOperacao(area, false, {}, false));
  EXPECT_EQ(continua.codigoSaida, 0) << continua.erros;
  EXPECT_EQ(git("branch --show-current", area.caminho), area.branch);
  EXPECT_EQ(git("rev-parse HEAD~1", area.caminho), git("rev-parse HEAD"));
}

TEST_F(AreasParalelas, AreaOuProjetoForaDoRegistroSaoRecusados) {
  auto area = criar();
  git("checkout -q -b outra", area.caminho);
  EXPECT_EQ(codigoDe([&] { base::rodar(GitParalelo().validar(area)); }), "area_divergente");
  git("checkout -q " + area.branch, area.caminho);

  const std::string clone = raiz + "/clone";
  git("clone -q '" + projeto + "' '" + clone + "'");
  git("checkout -q -b " + area.branch, clone);
  auto copia = area;
  copia.caminho = clone;
  EXPECT_EQ(codigoDe([&] { base::rodar(GitParalelo().validar(copia)); }), "area_divergente");

  git("checkout -q -b desvio");
  EXPECT_EQ(codigoDe([&] { base::rodar(GitParalelo().validarDestino(area)); }), "destino_mudou");
  EXPECT_EQ(codigoDe([&] { base::rodar(GitParalelo().integrar(area, {})); }), "destino_mudou");
  git("checkout -q main");

  // A record that would hand git an option is refused before git runs.
  auto opcao = area;
  opcao.commit_base = "--output=/tmp/x";
  EXPECT_EQ(codigoDe([&] { base::rodar(GitParalelo().validar(opcao)); }), "area_divergente");
  // The check callback aborts between steps, before the merge runs.
  const std::string head = git("rev-parse HEAD");
  EXPECT_THROW(base::rodar(GitParalelo().integrar(area, [] { throw FalhaGitParalelo("conta"); })),
               FalhaGitParalelo);
  EXPECT_EQ(git("rev-parse HEAD"), head);
}

TEST(AreaGitParalelaJson, RegistrosMalFormadosNaoDaoArea) {
  const nlohmann::ordered_json boa = {{"id", "1-a"},           {"origem", "/p"},       {"caminho", "/r/1-a"},
                                      {"branch", "zerezi/t-1-a"}, {"branch_base", "main"},
                                      {"commit_base", std::string(40, 'a')}};
  ASSERT_TRUE(AreaGitParalela::deJson(boa));
  auto com = [&](const char* chave, nlohmann::ordered_json valor) {
    auto j = boa;
    j[chave] = std::move(valor);
    return j;
  };
  auto sem = boa;
  sem.erase("origem");
  const nlohmann::ordered_json casos[] = {
      com("commit_base", std::string(39, 'a')), com("commit_base", std::string(64, 'b')), com("id", ""),
      com("branch", "zerezi/a..b"), com("branch_base", "-main"), com("origem", 7), sem, nlohmann::ordered_json::array()};
  const bool esperado[] = {false, true, false, false, false, false, false, false};
  for (std::size_t i = 0; i < std::size(casos); ++i)
    EXPECT_EQ(AreaGitParalela::deJson(casos[i]).has_value(), esperado[i]) << casos[i].dump();
}

TEST_F(AreasParalelas, DuasTarefasAoMesmoTempoPassamUmaDepoisDaOutra) {
  std::vector<std::string> ordem;
  auto acao = [&](std::string nome) {
    return [&ordem, nome]() -> base::Tarefa<void> {
      ordem.push_back(nome + "+");
      co_await base::esperar(std::chrono::milliseconds(30));
      ordem.push_back(nome + "-");
    };
  };
  bool primeira = false;
  // Named, so the closure outlives the task it starts.
  auto trancarA = [&]() -> base::Tarefa<void> {
    auto t = GitParalelo().exclusivo(projeto, acao("a"));
    co_await std::move(t);
    primeira = true;
  };
  base::disparar(trancarA(), "primeira");
  base::rodar(GitParalelo().exclusivo(projeto, acao("b")));
  ASSERT_TRUE(teste::esperarAte([&] { return primeira; }));
  EXPECT_EQ(ordem, (std::vector<std::string>{"a+", "a-", "b+", "b-"}));

  // Two tasks created at once: two areas, two branches, an intact repository.
  std::optional<AreaGitParalela> um, dois;
  auto criarUm = [&]() -> base::Tarefa<void> {
    auto t = GitParalelo().criar({}, "Um", projeto, areas);
    um = co_await std::move(t);
  };
  base::disparar(criarUm(), "um");
  dois = base::rodar(GitParalelo().criar({}, "Dois", projeto, areas));
  ASSERT_TRUE(teste::esperarAte([&] { return um.has_value(); }));
  EXPECT_NE(um->caminho, dois->caminho);
  EXPECT_NE(um->branch, dois->branch);
  commitNaArea(*um, "um.txt", "1\n");
  commitNaArea(*dois, "dois.txt", "2\n");
  EXPECT_EQ(base::rodar(GitParalelo().integrar(*um, {})).codigoSaida, 0);
  EXPECT_EQ(base::rodar(GitParalelo().rebase(*dois, {})).codigoSaida, 0);
  EXPECT_EQ(base::rodar(GitParalelo().integrar(*dois, {})).codigoSaida, 0);
  EXPECT_TRUE(fs::exists(projeto + "/um.txt") && fs::exists(projeto + "/dois.txt"));
  EXPECT_EQ(git("fsck --no-progress >/dev/null 2>&1 && echo ok"), "ok");
}

TEST_F(AreasParalelas, TravaDentroDaTravaEOutroProcessoSegurando) {
  bool rodou = false;
  base::rodar(GitParalelo().exclusivo(projeto, [&]() -> base::Tarefa<void> {
    auto t = GitParalelo().exclusivo(projeto, [&]() -> base::Tarefa<void> {
      rodou = true;
      co_return;
    });
    co_await std::move(t);
  }));
  EXPECT_TRUE(rodou);

  const std::string outro = raiz + "/outro";
  fs::create_directories(outro);
  git("init -q -b main", outro);
  EXPECT_EQ(codigoDe([&] {
              base::rodar(GitParalelo().exclusivo(projeto, [&]() -> base::Tarefa<void> {
                auto t = GitParalelo().exclusivo(outro, [] { return []() -> base::Tarefa<void> { co_return; }(); });
                co_await std::move(t);
              }));
            }),
            "destino_mudou");

  // Another holder of the lock file: the change fails at once, then works.
  const auto area = criar();
  const int fd = ::open((projeto + "/.git/zerezi-paralelo.lock").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_THROW(base::rodar(GitParalelo().integrar(area, {})), std::system_error);
  ::close(fd);
  EXPECT_EQ(base::rodar(GitParalelo().integrar(area, {})).codigoSaida, 0);
}

} // namespace
} // namespace zerezi
