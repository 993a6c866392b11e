#include <gtest/gtest.h>

#include "core/tarefas/falhas_recentes.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/tarefas/tarefas_painel.hpp"
#include "data/registros/message.hpp"

using namespace zerezi;

namespace {

constexpr std::int64_t kAgora = 10'000'000'000;
constexpr std::int64_t kDuasHoras = 2 * 60 * 60 * 1000;

Tarefa tarefa(const std::string& id, const std::string& conversa, EstadoTarefa estado, std::optional<int> codigo,
              std::optional<std::int64_t> fim, std::int64_t inicio = kAgora - kDuasHoras - 5000) {
  Tarefa t;
  t.id = id;
  t.conversaId = conversa;
  t.estado = estado;
  t.codigoSaida = codigo;
  t.criadaEm = inicio;
  t.fim = fim;
  return t;
}

} // namespace

TEST(FalhasRecentes, ARecentFailureCountsUntilItsConversationIsSeen) {
  Tarefas tarefas;
  tarefas.lista = {
      tarefa("falhou", "c1", EstadoTarefa::falhou, std::nullopt, kAgora - 1000),
      // Ended with code 2: a failure too, even though the list shows it stopped.
      tarefa("codigo2", "c1", EstadoTarefa::terminou, 2, kAgora - kDuasHoras),
      tarefa("velha", "c1", EstadoTarefa::falhou, std::nullopt, kAgora - kDuasHoras - 1000),
      tarefa("bem", "c1", EstadoTarefa::terminou, 0, kAgora - 10),
      tarefa("rodando", "c1", EstadoTarefa::rodando, std::nullopt, std::nullopt),
      // Without an end its start decides; a time ahead of the clock is recent.
      tarefa("semfim", "c2", EstadoTarefa::falhou, std::nullopt, std::nullopt, kAgora - 60'000),
      tarefa("futura", "c2", EstadoTarefa::falhou, std::nullopt, kAgora + 60'000),
  };
  FalhasRecentes falhas(tarefas);
  falhas.agora = [] { return kAgora; };
  int avisos = 0;
  falhas.adicionarOuvinte([&] { ++avisos; });

  EXPECT_EQ(falhas.naoVistas("c1"), 2u) << "exactly two hours ago still counts";
  EXPECT_EQ(falhas.naoVistas("c2"), 2u);
  EXPECT_EQ(falhas.naoVistas("  "), 0u);
  falhas.agora = [] { return kAgora + 1000; };
  EXPECT_EQ(falhas.naoVistas("c1"), 1u) << "a second past two hours it no longer does";

  falhas.marcarVistas("c1");
  EXPECT_EQ(falhas.naoVistas("c1"), 0u);
  EXPECT_EQ(falhas.naoVistas("c2"), 2u);
  EXPECT_EQ(avisos, 1);
  falhas.marcarVistas("c1");
  falhas.marcarVistas(" ");
  EXPECT_EQ(avisos, 1) << "nothing new seen: no notice";

  // A new failure of a seen conversation counts again.
  tarefas.lista.push_back(tarefa("nova", "c1", EstadoTarefa::falhou, std::nullopt, kAgora));
  tarefas.notifyListeners();
  EXPECT_EQ(avisos, 2);
  EXPECT_EQ(falhas.naoVistas("c1"), 1u);
}

TEST(ExecucaoEstaViva, ARunningStageOfAStreamingMessage) {
  struct Caso {
    const char* status;
    const char* etapa; // null: no task record
    bool viva;
  };
  const Caso casos[] = {
      {"streaming", "executando", true},  {"streaming", "recuperando", true}, {"streaming", "analisando", true},
      {"streaming", "concluida", false},  {"streaming", "", false},           {"completed", "executando", false},
      {"streaming", nullptr, false},
  };
  for (const auto& c : casos) {
    Message m("m", "c", "assistant", {}, 1, 1);
    m.status = c.status;
    if (c.etapa) {
      m.execucao = ExecucaoDaTarefa();
      m.execucao->etapa = c.etapa;
    }
    EXPECT_EQ(tarefas_painel::execucaoEstaViva(m), c.viva) << c.status << " " << (c.etapa ? c.etapa : "-");
  }
}
