#include <gtest/gtest.h>

#include "core/tarefas/falhas_recentes.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/tarefas/tarefas_painel.hpp"
#include "data/registros/message.hpp"

using namespace zerezi;

namespace {

Tarefa tarefa(const std::string& id, const std::string& conversa, EstadoTarefa estado) {
  Tarefa t;
  t.id = id;
  t.conversaId = conversa;
  t.estado = estado;
  return t;
}

void mudar(Tarefas& tarefas, const std::string& id, EstadoTarefa estado) {
  for (auto& t : tarefas.lista)
    if (t.id == id) t.estado = estado;
  tarefas.notifyListeners();
}

} // namespace

TEST(FalhasRecentes, OnlyATaskSeenRunningThatFailedCountsUntilItsConversationIsSeen) {
  Tarefas tarefas;
  tarefas.lista = {tarefa("antiga", "c1", EstadoTarefa::falhou)};
  FalhasRecentes falhas(tarefas);
  int avisos = 0;
  falhas.adicionarOuvinte([&] { ++avisos; });

  tarefas.lista.push_back(tarefa("t1", "c1", EstadoTarefa::rodando));
  tarefas.lista.push_back(tarefa("t2", "c2", EstadoTarefa::rodando));
  tarefas.lista.push_back(tarefa("t3", "c1", EstadoTarefa::rodando));
  tarefas.notifyListeners();
  EXPECT_EQ(falhas.naoVistasDe("c1"), 0u) << "a failure from before does not count";

  mudar(tarefas, "t1", EstadoTarefa::falhou);
  mudar(tarefas, "t2", EstadoTarefa::falhou);
  mudar(tarefas, "t3", EstadoTarefa::terminou);
  EXPECT_EQ(falhas.naoVistasDe("c1"), 1u);
  EXPECT_EQ(falhas.naoVistasDe("c2"), 1u);
  EXPECT_EQ(avisos, 2);
  tarefas.notifyListeners();
  EXPECT_EQ(falhas.naoVistasDe("c1"), 1u) << "a failure counts once";
  EXPECT_EQ(avisos, 2);

  // A task first seen already failed does not count either.
  tarefas.lista.push_back(tarefa("t4", "c1", EstadoTarefa::falhou));
  tarefas.notifyListeners();
  EXPECT_EQ(falhas.naoVistasDe("c1"), 1u);

  falhas.marcarVistas("c1");
  EXPECT_EQ(falhas.naoVistasDe("c1"), 0u);
  EXPECT_EQ(falhas.naoVistasDe("c2"), 1u);
  EXPECT_EQ(avisos, 3);
  falhas.marcarVistas("c1");
  EXPECT_EQ(avisos, 3) << "nothing unseen: no notice";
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
