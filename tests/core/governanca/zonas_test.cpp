#include <map>

#include "core/permissoes/modo_plano.hpp"
#include "tests/core/governanca/fixture.hpp"

using namespace std::chrono_literals;

namespace zerezi {
namespace {

using teste_governanca::ComPermissoes;
using Zonas = ComPermissoes;

struct Visto {
  std::vector<Permissao> arquivos;
  std::vector<std::string> conversa;
  std::vector<bool> plano;
};

// A turn's tool calls: each waits on the loop and on a worker in between,
// then reads the permissions and the turn's context.
base::Tarefa<void> chamadas(std::chrono::milliseconds passo, Visto* v) {
  for (int i = 0; i < 4; ++i) {
    co_await base::esperar(passo);
    co_await base::emTrabalhador([] {});
    v->arquivos.push_back(Permissoes::instance().de(Capacidade::arquivos));
    v->conversa.push_back(Permissoes::turnoAtual() ? Permissoes::turnoAtual()->conversaId : "-");
    v->plano.push_back(ModoPlano::ativo());
    auto anotar = Permissoes::instance().anotar(Capacidade::arquivos, v->conversa.back(), "gravado");
    co_await std::move(anotar);
  }
}

TEST_F(Zonas, TwoConcurrentTurnsEachSeeTheirOwnProjectModeAndConversation) {
  base::rodar(Permissoes::rodarNoProjeto(std::string("p1"), [] {
    return Permissoes::instance().definir(Capacidade::arquivos, Permissao::permitir);
  }));
  base::rodar(Permissoes::rodarNoProjeto(std::string("p2"), [] {
    return Permissoes::instance().definir(Capacidade::arquivos, Permissao::negar);
  }));
  Visto a, b;
  base::EscopoDeTarefas escopo;
  escopo.disparar(Permissoes::rodarNoTurno({.conversaId = "c1", .projeto = "p1", .modoPlano = true},
                                           [&] { return chamadas(3ms, &a); }),
                  "turno 1");
  escopo.disparar(Permissoes::rodarNoTurno({.conversaId = "c2", .projeto = "p2"}, [&] { return chamadas(5ms, &b); }),
                  "turno 2");
  base::rodar([&]() -> base::Tarefa<void> {
    while (escopo.emAndamento()) co_await base::esperar(1ms);
  }());
  EXPECT_EQ(a.arquivos, std::vector<Permissao>(4, Permissao::permitir));
  EXPECT_EQ(b.arquivos, std::vector<Permissao>(4, Permissao::negar));
  EXPECT_EQ(a.conversa, std::vector<std::string>(4, "c1"));
  EXPECT_EQ(b.conversa, std::vector<std::string>(4, "c2"));
  EXPECT_EQ(a.plano, std::vector<bool>(4, true));
  EXPECT_EQ(b.plano, std::vector<bool>(4, false));
  // Each turn's history went to its own project.
  for (const auto& [projeto, conversa] : {std::pair{"p1", "c1"}, std::pair{"p2", "c2"}}) {
    auto h = Permissoes::lerEstado(Store::instance().lerPermissoesDoProjeto(projeto)).historico;
    ASSERT_EQ(h.size(), 4u) << projeto;
    for (const auto& r : h) EXPECT_EQ(r.detalhe, conversa) << projeto;
  }
  EXPECT_EQ(Permissoes::turnoAtual(), nullptr) << "nothing leaks out of the turns";
}

TEST_F(Zonas, ATurnWithACeilingNeverGetsMoreThanTheCeilingAllows) {
  // The project the turn runs in allows everything and remembers an approval.
  base::rodar(Permissoes::rodarNoProjeto(std::string("p1"), [] { return Permissoes::instance().liberarTudo(); }));
  base::rodar(Permissoes::rodarNoProjeto(std::string("p1"), [] {
    return Permissoes::instance().lembrarSempre(Capacidade::agentes, "delegar");
  }));
  struct Caso {
    const char* nome;
    std::map<std::string, std::string> teto;
    Capacidade capacidade;
    Permissao vista;
    bool autorizada; // the person answers no to every question
  };
  const Caso casos[] = {
      {"no ceiling", {}, Capacidade::terminalLocal, Permissao::permitir, true},
      {"ceiling denies", {{"terminal_local", "negar"}}, Capacidade::terminalLocal, Permissao::negar, false},
      {"ceiling asks, the standing approval does not answer", {{"agentes", "perguntar"}}, Capacidade::agentes,
       Permissao::perguntar, false},
      {"ceiling allows, the project decides", {{"agentes", "permitir"}}, Capacidade::agentes, Permissao::permitir, true},
      {"left out of the ceiling", {{"agentes", "permitir"}}, Capacidade::arquivos, Permissao::negar, false},
      {"unreadable setting", {{"arquivos", "talvez"}}, Capacidade::arquivos, Permissao::negar, false},
  };
  for (const auto& caso : casos) {
    pedidos.clear();
    respostas = {false};
    struct Visto {
      Permissao p;
      bool sim;
      std::map<std::string, std::string> foto;
    };
    const Visto v = base::rodar(Permissoes::rodarNoTurno(
        {.conversaId = "c1", .projeto = "p1", .teto = caso.teto}, [&]() -> base::Tarefa<Visto> {
          const Permissao p = Permissoes::instance().de(caso.capacidade);
          const bool sim = co_await Permissoes::instance().autorizar(caso.capacidade, "delegar");
          co_return Visto{p, sim, Permissoes::instance().fotografia()};
        }));
    EXPECT_EQ(v.p, caso.vista) << caso.nome;
    EXPECT_EQ(v.sim, caso.autorizada) << caso.nome;
    // What this turn hands on (to a worker, to another chat) is as narrow.
    EXPECT_EQ(v.foto.at(idDe(caso.capacidade)), nomeDe(caso.vista)) << caso.nome;
  }
  EXPECT_EQ(p().de(Capacidade::terminalLocal), permissaoPadrao(Capacidade::terminalLocal)) << "outside the turn";
}

TEST_F(Zonas, TheFenceLetsInWholeSegmentsOfItsFolders) {
  EXPECT_TRUE(p().dentroDaCerca("/qualquer/lugar")) << "fence off";
  base::rodar(p().ligarCerca(true));
  EXPECT_FALSE(p().dentroDaCerca("/home/u/proj")) << "on without folders";
  base::rodar(p().adicionarPasta("/home/u/proj"));
  const std::pair<const char*, bool> casos[] = {
      {"/home/u/proj", true}, {"/home/u/proj/src/a.c", true}, {"/home/u/proj/../proj/x", true},
      {"/home/u/project2", false}, {"/home/u", false}, {"/home/u/proj/../other", false},
  };
  for (const auto& [caminho, dentro] : casos) EXPECT_EQ(p().dentroDaCerca(caminho), dentro) << caminho;
  const bool naDazudir = base::rodar(Permissoes::rodarNaCercaDaDazudir(std::vector<std::string>{}, [&]() -> base::Tarefa<bool> {
    co_return Permissoes::instance().dentroDaCerca("/home/u/proj");
  }));
  EXPECT_FALSE(naDazudir) << "an empty companion fence lets nothing in";
}

TEST_F(Zonas, AWriteScopeIsAskedOnceLapsesWhenFilesAreDeniedAndEndsWithItsBody) {
  respostas = {true, true};
  base::EscopoDeTarefas escopo;
  std::vector<std::string> tarde;
  bool aninhada = false;
  bool foraDaRaiz = true;
  auto tardia = [&]() -> base::Tarefa<void> {
    co_await base::esperar(5ms);
    try {
      p().validarAlvoNoEscopoDeEscrita("/tmp/proj/a.txt", "p1");
      tarde.push_back("gravou");
    } catch (const SemPermissao& e) {
      tarde.push_back(e.what());
    }
  };
  base::rodar(p().rodarComEscritaAutorizada(
      "/tmp/proj",
      [&]() -> base::Tarefa<void> {
        EXPECT_TRUE(p().escritaDeArquivosAutorizada("/tmp/proj/a.txt", "p1"));
        EXPECT_FALSE(p().escritaDeArquivosAutorizada("/tmp/proj/a.txt", "p2")) << "another project";
        foraDaRaiz = p().escritaDeArquivosAutorizada("/tmp/projeto/a.txt", "p1");
        // The same root again does not ask; another root does.
        auto mesma = p().rodarComEscritaAutorizada(
            "/tmp/proj/", [&]() -> base::Tarefa<void> { aninhada = true; co_return; }, "p1", {});
        co_await std::move(mesma);
        // Work that runs after the body ended.
        escopo.disparar(tardia(), "tardia");
      },
      "p1", {}));
  EXPECT_TRUE(aninhada);
  EXPECT_FALSE(foraDaRaiz);
  EXPECT_EQ(pedidos.size(), 1u);
  base::rodar([&]() -> base::Tarefa<void> {
    while (escopo.emAndamento()) co_await base::esperar(1ms);
  }());
  ASSERT_EQ(tarde.size(), 1u);
  EXPECT_NE(tarde[0], "gravou");

  // Files denied while the body waits: the next check fails, for good.
  bool revogada = false, aindaRevogada = false;
  base::rodar(p().rodarComEscritaAutorizada(
      "/tmp/proj",
      [&]() -> base::Tarefa<void> {
        auto negar = Permissoes::instance().definir(Capacidade::arquivos, Permissao::negar);
        co_await std::move(negar);
        revogada = !p().escritaDeArquivosAutorizada("/tmp/proj/a.txt", "p1");
        auto voltar = Permissoes::instance().definir(Capacidade::arquivos, Permissao::perguntar);
        co_await std::move(voltar);
        aindaRevogada = !p().escritaDeArquivosAutorizada("/tmp/proj/a.txt", "p1");
      },
      "p1", {}));
  EXPECT_TRUE(revogada);
  EXPECT_TRUE(aindaRevogada);
}

TEST_F(Zonas, AWriteScopeChecksItsRootAndUsesThePathStyleOfIt) {
  for (const char* ruim : {"relativo/pasta", ""})
    EXPECT_THROW(base::rodar(p().rodarComEscritaAutorizada(
                     ruim, []() -> base::Tarefa<void> { co_return; }, "p1", {})),
                 std::invalid_argument)
        << ruim;
  EXPECT_TRUE(pedidos.empty()) << "nothing asked for an invalid root";
  definir(Capacidade::arquivos, Permissao::permitir);
  bool dentro = false, fora = true;
  base::rodar(p().rodarComEscritaAutorizada(
      "C:\\work",
      [&]() -> base::Tarefa<void> {
        dentro = p().escritaDeArquivosAutorizada("c:/work/src/a.txt", "p1");
        fora = p().escritaDeArquivosAutorizada("C:\\workshop\\a.txt", "p1");
        co_return;
      },
      "p1", {}));
  EXPECT_TRUE(dentro);
  EXPECT_FALSE(fora);
  // Outside any scope only "allow" lets other code write.
  EXPECT_TRUE(p().escritaDeArquivosAutorizada("/x", "p1"));
  definir(Capacidade::arquivos, Permissao::perguntar);
  EXPECT_FALSE(p().escritaDeArquivosAutorizada("/x", "p1"));
}

} // namespace
} // namespace zerezi
