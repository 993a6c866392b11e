// A shared queue shown in this device's copy of the conversation.
#include <gtest/gtest.h>

#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "tests/app/itens_da_fila/apoio_itens.hpp"

using namespace zerezi;
using nlohmann::json;

class AplicarFila : public teste::ItensTeste {
protected:
  void estadoNoServico(const std::string& itemId, const std::string& estadoNovo) {
    mudarNoServico([&](json&) { (*servico.item(itemId))["state"] = estadoNovo; });
  }
};

TEST_F(AplicarFila, TheSameRevisionAndOutboxApplyOnce) {
  auto m = pedido("um");
  noServico(m);
  aplicar();
  ASSERT_TRUE(local(m.id()));
  base::rodar(db->deleteMessage(m.id()));
  aplicar();
  EXPECT_FALSE(local(m.id())) << "an unchanged queue touched the database";
  mudarNoServico([](json&) {});
  aplicar();
  EXPECT_TRUE(local(m.id()));
}

TEST_F(AplicarFila, ItemsThatLeaveTheWaitCompleteOrVanish) {
  auto corre = pedido("corre");
  auto removido = pedido("removido");
  auto jaFeito = pedido("já feito");
  auto some = pedido("some");
  for (const auto* m : {&corre, &removido, &jaFeito, &some}) noServico(*m);
  aplicar();
  EXPECT_EQ(idsDaFila(), (std::vector<std::string>{corre.id(), removido.id(), jaFeito.id(), some.id()}));

  estadoNoServico(corre.id(), "running");
  estadoNoServico(jaFeito.id(), "completed");
  aplicar();
  EXPECT_EQ(local(corre.id())->status, "completed");
  EXPECT_EQ(local(jaFeito.id())->status, "completed");
  EXPECT_EQ(idsDaFila(), (std::vector<std::string>{removido.id(), some.id()}));

  estadoNoServico(removido.id(), "removed");
  estadoNoServico(jaFeito.id(), "removed");
  mudarNoServico([&](json& s) {
    auto& itens = s["items"];
    itens.erase(std::remove_if(itens.begin(), itens.end(), [&](const json& i) { return i["id"] == some.id(); }),
                itens.end());
  });
  aplicar();
  EXPECT_FALSE(local(removido.id()));
  ASSERT_TRUE(local(jaFeito.id()));
  EXPECT_EQ(local(jaFeito.id())->status, "completed");
  EXPECT_EQ(local(some.id())->status, "completed");
  EXPECT_TRUE(idsDaFila().empty());
}

TEST_F(AplicarFila, LocalPromptsNeverSharedStayAfterTheSharedOnes) {
  auto& f = filas();
  auto soAqui = pedido("só aqui");
  auto jaCompartilhado = pedido("já foi");
  base::rodar(db->upsertMessage(soAqui));
  base::rodar(db->upsertMessage(jaCompartilhado));
  f.filas[id] = {soAqui, jaCompartilhado};
  f.ordemDasFilas.push_back(id);
  f.estadoFilas.itensRemotos[id].insert(jaCompartilhado.id());
  auto remoto = pedido("remoto");
  noServico(remoto);
  aplicar();
  EXPECT_EQ(idsDaFila(), (std::vector<std::string>{remoto.id(), soAqui.id()}));
  EXPECT_TRUE(f._itemFoiRemotoDaFila(id, jaCompartilhado.id()));
  EXPECT_FALSE(f._itemFoiRemotoDaFila(id, soAqui.id()));

  // The executor moves only the never-shared one into the queue, once.
  compartilhar(true);
  f.filas[id].push_back(jaCompartilhado);
  base::rodar(f._migrarEsperaLocalDaFila(conversa, remota));
  ASSERT_EQ(servico.operacoesDe("add").size(), 1u);
  EXPECT_EQ(servico.operacoesDe("add")[0]["item_id"], soAqui.id());
  base::rodar(f._migrarEsperaLocalDaFila(conversa, remota));
  EXPECT_EQ(servico.operacoesDe("add").size(), 1u);
}

TEST_F(AplicarFila, ANewItemMessageComesAfterMessagesDatedInTheFuture) {
  const auto futuro = NucleoDoEstado::nowMs() + 3'600'000;
  Message antiga(NucleoDoEstado::newId(), id, "assistant", {ContentPart::text("do futuro")}, futuro, futuro);
  base::rodar(db->upsertMessage(antiga));
  auto m = pedido("novo");
  auto depois = pedido("depois");
  noServico(m);
  noServico(depois);
  aplicar();
  EXPECT_EQ(local(m.id())->createdAt, futuro + 1);
  EXPECT_EQ(local(depois.id())->createdAt, futuro + 2);
}

TEST_F(AplicarFila, APausedQueueStopsTheLocalWaitUntilItResumes) {
  auto m = pedido("espera");
  noServico(m);
  mudarNoServico([](json& s) { s["paused"] = true; });
  aplicar();
  ASSERT_TRUE(filas().filaParadaDe(id));
  EXPECT_EQ(filas().filaParadaDe(id)->motivo, MotivoDaParada::desativada);
  EXPECT_EQ(filas().filaParadaDe(id)->detalhe, "");
  mudarNoServico([](json& s) { s["paused"] = false; });
  aplicar();
  EXPECT_FALSE(filas().filaParadaDe(id));
  EXPECT_FALSE(filas().estadoFilas.pausadasPelaFila.count(id));
}

TEST_F(AplicarFila, APlanPartWithoutThePlanRequirementTakesTheQueueOffline) {
  auto antes = pedido("antes");
  auto plano = pedido("plano", {ContentPart::metadado("aprov-1", "plano_aprovado")});
  noServico(antes);
  noServico(plano); // without requirements
  EXPECT_THROW(aplicar(), std::runtime_error);
  EXPECT_FALSE(remota->online);
  EXPECT_TRUE(local(antes.id())) << "earlier items stay applied";
  EXPECT_FALSE(local(plano.id()));
  EXPECT_FALSE(filas().estadoFilas.aplicadas.count(id));
  EXPECT_EQ(FilasDoEstado::_requisitosDaMensagemNaFila(plano), std::vector<std::string>{"plan_readonly_v1"});
  EXPECT_TRUE(FilasDoEstado::_requisitosDaMensagemNaFila(antes).empty());
}

TEST_F(AplicarFila, TheOpenConversationShowsTheAppliedItems) {
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(id, {.notify = false, .persistirComoAtiva = false}));
  auto m = pedido("visível");
  noServico(m);
  aplicar();
  const auto& vistas = nucleo(*estado).messages;
  EXPECT_TRUE(std::any_of(vistas.begin(), vistas.end(), [&](const Message& x) { return x.id() == m.id(); }));
}
