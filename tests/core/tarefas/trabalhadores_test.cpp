// Steering delegated workers through the registry: guidance, resume and the
// token budget, over hooks that answer as the application's would (or fail).
#include <gtest/gtest.h>
#include <glib.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/tarefas/tarefas.hpp"
#include "tests/core/governanca/fixture.hpp"

namespace zerezi {
namespace {

// What the guide or resume hook does with the next call.
enum class RespostaDoGancho { entrega, recusa, falha };

class ControleDeTrabalhadores : public teste_governanca::ComPermissoes {
protected:
  void SetUp() override {
    ComPermissoes::SetUp();
    char* d = g_dir_make_tmp("trabalhadores-XXXXXX", nullptr);
    Tarefas::instance().definirRaizParaTestes(d);
    g_free(d);
    auto& t = Tarefas::instance();
    t.lista.clear();
    t.orientarTrabalhador = [this](Tarefa x, std::string texto) -> base::Tarefa<bool> {
      chamadas.push_back(x.id + ":" + texto);
      // The registry shows the worker running while its guidance is handed over.
      estadoDuranteOGancho = Tarefas::instance().porId(x.id)->estado;
      if (resposta == RespostaDoGancho::falha) throw std::runtime_error("a conversa do trabalhador sumiu");
      co_return resposta == RespostaDoGancho::entrega;
    };
    t.cancelarTrabalhador = [this](Tarefa x) -> base::Tarefa<void> {
      chamadas.push_back("cancelar " + x.id);
      // The turn being cancelled ends meanwhile, and must not end the worker.
      co_await Tarefas::instance().concluirAgente(x.id, EstadoTarefa::falhou, "turno cortado");
      if (resposta == RespostaDoGancho::falha) throw std::runtime_error("o banco está travado");
    };
    t.retomarTrabalhador = [this](Tarefa x) -> base::Tarefa<bool> {
      chamadas.push_back(x.id);
      if (resposta == RespostaDoGancho::falha) throw std::runtime_error("a conversa do trabalhador sumiu");
      co_return resposta == RespostaDoGancho::entrega;
    };
  }
  void TearDown() override {
    auto& t = Tarefas::instance();
    t.lista.clear();
    t.orientarTrabalhador = nullptr;
    t.retomarTrabalhador = nullptr;
    t.cancelarTrabalhador = nullptr;
    ComPermissoes::TearDown();
  }
  // A worker of the signed-in account bound to its child conversation.
  static void trabalhador(const std::string& id, EstadoTarefa estado, std::optional<std::int64_t> fim,
                          std::string area = {}) {
    Tarefa t;
    t.id = id;
    t.agente = true;
    t.estado = estado;
    t.fim = fim;
    t.conversaId = "pai";
    t.conversaFilhaId = id;
    t.dono = Tarefas::instance().chaveDoDonoAtual();
    t.areaParalela = std::move(area);
    Tarefas::instance().lista.push_back(t);
  }
  static const Tarefa& agora(const std::string& id) { return *Tarefas::instance().porId(id); }
  static bool temEvento(const Tarefa& t, const std::string& tipo) {
    for (const auto& e : t.eventos)
      if (e.tipo == tipo) return true;
    return false;
  }

  RespostaDoGancho resposta = RespostaDoGancho::entrega;
  std::vector<std::string> chamadas;
  std::optional<EstadoTarefa> estadoDuranteOGancho;
};

TEST_F(ControleDeTrabalhadores, GuidanceThatIsNotDeliveredPutsTheWorkerBackAsItWas) {
  struct Caso {
    EstadoTarefa antes;
    std::optional<std::int64_t> fim;
    RespostaDoGancho resposta;
  };
  const std::vector<Caso> casos = {
      {EstadoTarefa::pausada, std::nullopt, RespostaDoGancho::falha}, {EstadoTarefa::terminou, 456, RespostaDoGancho::falha},
      {EstadoTarefa::falhou, 789, RespostaDoGancho::falha},           {EstadoTarefa::terminou, 456, RespostaDoGancho::recusa},
      {EstadoTarefa::pausada, std::nullopt, RespostaDoGancho::recusa},
  };
  int n = 0;
  for (const auto& caso : casos) {
    const std::string id = "a" + std::to_string(++n);
    trabalhador(id, caso.antes, caso.fim);
    resposta = caso.resposta;
    estadoDuranteOGancho.reset();
    if (caso.resposta == RespostaDoGancho::falha) {
      EXPECT_THROW(base::rodar(Tarefas::instance().orientar(id, "foque no parser")), std::runtime_error)
          << "the caller learns that the guidance failed";
    } else {
      EXPECT_FALSE(base::rodar(Tarefas::instance().orientar(id, "foque no parser")));
    }
    EXPECT_EQ(estadoDuranteOGancho, EstadoTarefa::rodando) << id;
    EXPECT_EQ(agora(id).estado, caso.antes) << id << ": not left shown running";
    EXPECT_EQ(agora(id).fim, caso.fim) << id;
    EXPECT_FALSE(temEvento(agora(id), "orientacao")) << id;
    EXPECT_EQ(agora(id).saida, "") << id;
  }
}

TEST_F(ControleDeTrabalhadores, DeliveredGuidanceReopensTheWorkerAndLeavesItsTrail) {
  trabalhador("a1", EstadoTarefa::terminou, 456);
  EXPECT_TRUE(base::rodar(Tarefas::instance().orientar("a1", "  termine só o parser  ")));
  EXPECT_EQ(chamadas, std::vector<std::string>{"a1:termine só o parser"});
  EXPECT_EQ(agora("a1").estado, EstadoTarefa::rodando);
  EXPECT_EQ(agora("a1").fim, std::nullopt);
  EXPECT_EQ(agora("a1").saida, "\n\n[orientação] termine só o parser\n");
  ASSERT_FALSE(agora("a1").eventos.empty());
  EXPECT_EQ(agora("a1").eventos.back().tipo, "orientacao");
  EXPECT_EQ(agora("a1").eventos.back().rotulo, "Orientação recebida");
  EXPECT_EQ(agora("a1").eventos.back().detalhe, "termine só o parser");
}

TEST_F(ControleDeTrabalhadores, GuidanceIsRefusedWithoutTouchingTheWorker) {
  const std::string area = R"({"id":"x"})";
  trabalhador("espacos", EstadoTarefa::pausada, std::nullopt);
  trabalhador("parada", EstadoTarefa::parada, 10);
  trabalhador("paralela-rodando", EstadoTarefa::rodando, std::nullopt, area);
  trabalhador("outra-conta", EstadoTarefa::pausada, std::nullopt);
  Tarefas::instance().lista.back().dono = "chave-de-outra-conta";
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"espacos", "   "}, {"parada", "volte"}, {"paralela-rodando", "mais"}, {"outra-conta", "mais"}, {"sumiu", "x"}};
  for (const auto& [id, texto] : casos) {
    const Tarefa* antes = Tarefas::instance().porId(id);
    const std::optional<EstadoTarefa> estado = antes ? std::optional(antes->estado) : std::nullopt;
    EXPECT_FALSE(base::rodar(Tarefas::instance().orientar(id, texto))) << id;
    if (estado) {
      EXPECT_EQ(agora(id).estado, *estado) << id;
    }
  }
  EXPECT_TRUE(chamadas.empty()) << "no refused guidance reaches the worker";
}

TEST_F(ControleDeTrabalhadores, ResumingAPausedWorkerGoesThroughItsConversation) {
  trabalhador("a1", EstadoTarefa::pausada, 300);
  resposta = RespostaDoGancho::recusa;
  EXPECT_FALSE(base::rodar(Tarefas::instance().retomar("a1")));
  EXPECT_EQ(agora("a1").estado, EstadoTarefa::pausada) << "a child that could not take the message stays paused";
  EXPECT_FALSE(temEvento(agora("a1"), "retomada"));

  resposta = RespostaDoGancho::entrega;
  EXPECT_TRUE(base::rodar(Tarefas::instance().retomar("a1")));
  EXPECT_EQ(agora("a1").estado, EstadoTarefa::rodando);
  EXPECT_EQ(agora("a1").fim, std::nullopt);
  EXPECT_EQ(agora("a1").eventos.back().rotulo, "Trabalho retomado");
  EXPECT_FALSE(base::rodar(Tarefas::instance().retomar("a1"))) << "a running worker is not resumed again";
  EXPECT_EQ(chamadas, (std::vector<std::string>{"a1", "a1"}));

  // A parallel worker only takes a slot when one is free, and a failing
  // resume leaves it paused.
  Tarefas::instance().lista.front().estado = EstadoTarefa::terminou;
  const std::string area = R"({"id":"x"})";
  trabalhador("p1", EstadoTarefa::pausada, 300, area);
  resposta = RespostaDoGancho::falha;
  EXPECT_THROW(base::rodar(Tarefas::instance().retomar("p1")), std::runtime_error);
  EXPECT_EQ(agora("p1").estado, EstadoTarefa::pausada);
}

TEST_F(ControleDeTrabalhadores, StoppingAWorkerCancelsItsConversationAndSaysWhoStoppedIt) {
  trabalhador("a1", EstadoTarefa::rodando, std::nullopt);
  resposta = RespostaDoGancho::falha;
  EXPECT_FALSE(base::rodar(Tarefas::instance().parar("a1"))) << "a cancel that failed stops nothing";
  EXPECT_EQ(agora("a1").estado, EstadoTarefa::rodando);

  trabalhador("a2", EstadoTarefa::pausada, 300);
  resposta = RespostaDoGancho::entrega;
  EXPECT_TRUE(base::rodar(Tarefas::instance().parar("a2")));
  EXPECT_EQ(agora("a2").estado, EstadoTarefa::parada);
  EXPECT_NE(agora("a2").fim, std::optional<std::int64_t>(300));
  EXPECT_EQ(agora("a2").saida, "\n[agente cancelado por você]\n") << "the cut turn's end is not the worker's";
  EXPECT_EQ(agora("a2").eventos.back().tipo, "cancelamento");
  EXPECT_EQ(agora("a2").eventos.back().rotulo, "Trabalho cancelado pela pessoa");
  EXPECT_FALSE(base::rodar(Tarefas::instance().parar("a2"))) << "a stopped worker is not stopped again";
  EXPECT_EQ(chamadas, (std::vector<std::string>{"cancelar a1", "cancelar a2"}));
}

TEST_F(ControleDeTrabalhadores, TheTokenBudgetIsReachedOnTheAnswerThatSpendsIt) {
  trabalhador("a1", EstadoTarefa::rodando, std::nullopt);
  trabalhador("a2", EstadoTarefa::rodando, std::nullopt);
  for (auto& t : Tarefas::instance().lista) t.orcamentoTokens = t.id == "a1" ? 1000 : 0;
  EXPECT_FALSE(Tarefas::instance().registrarUsoAgente("a1", 600));
  EXPECT_FALSE(temEvento(agora("a1"), "orcamento"));
  EXPECT_TRUE(Tarefas::instance().registrarUsoAgente("a1", 400));
  EXPECT_EQ(agora("a1").tokensUsados, 1000);
  ASSERT_FALSE(agora("a1").eventos.empty());
  EXPECT_EQ(agora("a1").eventos.back().tipo, "orcamento");
  EXPECT_EQ(agora("a1").eventos.back().detalhe, "1000/1000");
  EXPECT_FALSE(Tarefas::instance().registrarUsoAgente("a2", 1000000)) << "a budget of 0 is no budget";
  EXPECT_FALSE(Tarefas::instance().registrarUsoAgente("a1", 0));
  EXPECT_FALSE(Tarefas::instance().registrarUsoAgente("nenhuma", 50));
}

TEST_F(ControleDeTrabalhadores, ClearingFinishedTasksForgetsOnlyTheAccountsEndedCommands) {
  const auto comando = [](const std::string& id, EstadoTarefa estado, std::string dono) {
    Tarefa t;
    t.id = id;
    t.estado = estado;
    t.dono = std::move(dono);
    Tarefas::instance().lista.push_back(t);
  };
  const std::string minha = Tarefas::instance().chaveDoDonoAtual();
  comando("terminou", EstadoTarefa::terminou, minha);
  comando("falhou", EstadoTarefa::falhou, minha);
  comando("parada", EstadoTarefa::parada, minha);
  comando("rodando", EstadoTarefa::rodando, minha);
  comando("pausada", EstadoTarefa::pausada, minha);
  comando("de-outra-conta", EstadoTarefa::terminou, "outra-chave");
  trabalhador("trabalhador", EstadoTarefa::terminou, 10);
  Tarefas::instance().limparTerminadas();
  std::vector<std::string> ficaram;
  for (const auto& t : Tarefas::instance().lista) ficaram.push_back(t.id);
  EXPECT_EQ(ficaram, (std::vector<std::string>{"rodando", "pausada", "de-outra-conta", "trabalhador"}));
}

} // namespace
} // namespace zerezi
