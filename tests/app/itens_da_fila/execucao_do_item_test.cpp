// The executor runs a claimed item and finishes it with a sealed result.
#include <gtest/gtest.h>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "sync/canal_executor_crypto.hpp"
#include "sync/rotulos_da_fila.hpp"
#include "tests/app/itens_da_fila/apoio_itens.hpp"

using namespace zerezi;
using nlohmann::json;

class ExecucaoDoItem : public teste::ItensTeste {
protected:
  void SetUp() override {
    teste::ItensTeste::SetUp();
    compartilhar(true);
  }

  // Puts the message in the queue, applies it and claims it as the drain would.
  Message reivindicado(Message m) {
    noServico(m);
    aplicar();
    EXPECT_TRUE(base::rodar(remota->tomarVez(m.id())));
    return *local(m.id());
  }

  base::Tarefa<void> executar(Message m) { return filas()._executarItemCompartilhado(conversa, std::move(m), remota); }

  // The finish the service received, with its sealed result opened.
  std::pair<std::string, json> fim(const std::string& itemId) {
    for (const auto& op : servico.operacoesDe("finish")) {
      if (op["item_id"] != itemId) continue;
      const auto aberto = CanalExecutorCrypto::decifrar(
          op["result"]["nonce"].get<std::string>(), op["result"]["ciphertext"].get<std::string>(),
          std::string(rotulos_da_fila::kItem) + std::string(43, 'k'));
      return {op["state"], json(aberto)};
    }
    return {"", json()};
  }
};

TEST_F(ExecucaoDoItem, ACompletedAnswerFinishesTheItemCompleted) {
  provedor.responder("POST", "/v1/chat/completions", resposta({"Feito."}));
  const auto m = reivindicado(pedido("Faça"));
  base::rodar(executar(m));
  const auto [estadoFinal, resultado] = fim(m.id());
  EXPECT_EQ(estadoFinal, "completed");
  EXPECT_EQ(resultado["domain"], "zerezi-prompt-queue-result/v1");
  EXPECT_EQ(resultado["conversation_id"], "srv-" + id);
  EXPECT_EQ(resultado["item_id"], m.id());
  EXPECT_EQ(resultado["error"], "");
  EXPECT_FALSE(filas().estadoFilas.medidas.count(id));
  EXPECT_FALSE(filas().estadoFilas.duracoesRegistradas.empty());
  // The finish was applied: the result is opened for the panel.
  EXPECT_EQ(filas().estadoFilas.resultados[m.id()]["item_id"], m.id());
}

TEST_F(ExecucaoDoItem, AFailedAnswerCarriesItsScreenError) {
  provedor.responder("POST", "/v1/chat/completions",
                     fakes::RoteiroDaResposta::inteira(500, R"({"error":{"message":"caiu"}})"));
  const auto m = reivindicado(pedido("Faça"));
  base::rodar(executar(m));
  const auto [estadoFinal, resultado] = fim(m.id());
  EXPECT_EQ(estadoFinal, "failed");
  EXPECT_FALSE(resultado["error"].get<std::string>().empty());
}

TEST_F(ExecucaoDoItem, AStoppedAnswerFinishesInterrupted) {
  provedor.responder("POST", "/v1/chat/completions", resposta({"Meio"}, false));
  const auto m = reivindicado(pedido("Faça"));
  bool acabou = false;
  auto run = [&]() -> base::Tarefa<void> {
    auto t = executar(m);
    co_await std::move(t);
    acabou = true;
  };
  base::EscopoDeTarefas escopo;
  escopo.disparar(run(), "executar item");
  ASSERT_TRUE(teste::esperarAte([&] { return motorDeTurnos(*estado).conversaGerando(id); }));
  motorDeTurnos(*estado).stopEm(id);
  ASSERT_TRUE(teste::esperarAte([&] { return acabou; }, std::chrono::milliseconds(10000)));
  EXPECT_EQ(fim(m.id()).first, "interrupted");
}

TEST_F(ExecucaoDoItem, APlanItemThatCannotRunFailsWithoutAnAnswer) {
  // A queued plan whose lease is not live: the engine gives no answer.
  auto m =
      pedido("plano", {ContentPart::metadado("x", "plano_aprovado"),
                       ContentPart::metadado(R"({"message_id":"a","revision":"b","executor":"c"})", "plano_fila")});
  const auto payload = selar(m);
  mudarNoServico([&](json& s) {
    s["items"].push_back({{"id", m.id()},
                          {"state", "queued"},
                          {"payload", payload},
                          {"version", 1},
                          {"requirements", {"plan_readonly_v1"}}});
  });
  aplicar();
  ASSERT_TRUE(base::rodar(remota->tomarVez(m.id())));
  base::rodar(executar(*local(m.id())));
  const auto [estadoFinal, resultado] = fim(m.id());
  EXPECT_EQ(estadoFinal, "failed");
  EXPECT_EQ(resultado["error"], "");
  EXPECT_TRUE(provedor.pedidos().empty());
}

TEST_F(ExecucaoDoItem, AStopAfterTheItemPausesTheQueueFirst) {
  provedor.responder("POST", "/v1/chat/completions", resposta({"Feito."}));
  const auto m = reivindicado(pedido("Faça"));
  filas().estadoFilas.pararAposItem.insert(id);
  base::rodar(executar(m));
  ASSERT_EQ(servico.operacoesDe("pause").size(), 1u);
  EXPECT_EQ(fim(m.id()).first, "completed");
  EXPECT_FALSE(filas().estadoFilas.pararAposItem.count(id));
  EXPECT_TRUE(servico.snapshot["paused"].get<bool>());
}

TEST_F(ExecucaoDoItem, OnlyTheExecutorWithTheLeaseRuns) {
  provedor.responder("POST", "/v1/chat/completions", resposta({"Feito."}));
  auto m = pedido("Faça");
  noServico(m);
  aplicar();
  base::rodar(executar(*local(m.id()))); // not claimed
  EXPECT_TRUE(provedor.pedidos().empty());
  EXPECT_TRUE(servico.operacoesDe("finish").empty());
}

TEST_F(ExecucaoDoItem, APlanLeaseLivesOnlyWhileThisExecutorRunsTheItem) {
  auto m = pedido("plano");
  noServico(m);
  EXPECT_FALSE(filas()._leaseDoPlanoViva(id, m.id()));
  ASSERT_TRUE(base::rodar(remota->tomarVez(m.id())));
  EXPECT_TRUE(filas()._leaseDoPlanoViva(id, m.id()));
  remota->online = false;
  EXPECT_FALSE(filas()._leaseDoPlanoViva(id, m.id()));
  remota->online = true;
  mudarNoServico([&](json&) { (*servico.item(m.id()))["state"] = "completed"; });
  EXPECT_FALSE(filas()._leaseDoPlanoViva(id, m.id()));
}
