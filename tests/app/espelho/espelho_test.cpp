// The link of a conversation to its server copy, the post-turn finish and
// the model kept in step with the server copy.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/espelho_da_conta.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/app/espelho/apoio_espelho.hpp"

namespace {

using nlohmann::json;
using zerezi::ContentPart;
using zerezi::Conversation;
using zerezi::ProviderProfile;

class EspelhoTest : public teste::ComEspelho {
protected:
  const ProviderProfile& conta() const { return *sincronizacaoDaConta(*estado).syncProvider(); }
  std::optional<Conversation> ler(const std::string& id) { return base::rodar(db->getConversation(id)); }
  void linkResponde(const std::string& idRemoto) {
    servico.responder("GET", "/zu/link", responde(200, {{"conversation_id", idRemoto}}));
  }
  static json conversaDoServidor(const std::string& id, std::int64_t revisao, const json& arquivos) {
    return {{"id", id},
            {"revision", revisao},
            {"messages",
             {{{"role", "assistant"}, {"content", "antes"}},
              {{"role", "user"}, {"content", "pedido"}},
              {{"role", "assistant"}, {"content", "imagens"}, {"files", arquivos}}}}};
  }
};

TEST_F(EspelhoTest, TheLinkAsksOnlyWhenItMust) {
  auto ligada = gravarRemota("a", "srv-a", 1);
  EXPECT_EQ(base::rodar(espelhoDaConta(*estado)._vincularRemota(conta(), ligada)), "srv-a");

  auto semSync = gravarConversa("b", 1000);
  semSync.sincroniza = false;
  base::rodar(db->upsertConversation(semSync));
  EXPECT_EQ(base::rodar(espelhoDaConta(*estado)._vincularRemota(conta(), semSync)), std::nullopt);

  ProviderProfile outro("outro");
  outro.baseUrl = servico.endereco();
  auto solta = gravarConversa("c", 1000);
  EXPECT_EQ(base::rodar(espelhoDaConta(*estado)._vincularRemota(outro, solta)), std::nullopt);
  EXPECT_TRUE(servico.pedidos().empty());

  // Asked, with no link on the service.
  servico.responder("GET", "/zu/link", responde(404, {{"error", {{"message", "nada"}}}}));
  EXPECT_EQ(base::rodar(espelhoDaConta(*estado)._vincularRemota(conta(), solta)), std::nullopt);
  EXPECT_FALSE(ler(solta.id())->remoteId);
}

TEST_F(EspelhoTest, ALinkAnswerIsStoredOnTheConversation) {
  auto c = gravarConversa("c", 1000);
  nucleo(*estado).current = c;
  linkResponde("srv-9");
  EXPECT_EQ(base::rodar(espelhoDaConta(*estado)._vincularRemota(conta(), c)), "srv-9");
  auto depois = ler(c.id());
  EXPECT_EQ(depois->remoteId, "srv-9");
  EXPECT_EQ(depois->syncState, "synced");
  EXPECT_EQ(nucleo(*estado).current->remoteId, "srv-9");
  const auto& pedido = servico.pedidos()[0];
  EXPECT_EQ(pedido.caminho, "/zu/link");
  EXPECT_NE(pedido.consulta.find("client_id=" + c.id()), std::string::npos);
}

// The one without a server id stays and takes the other's over; the other is absorbed.
TEST_F(EspelhoTest, AServerIdAnotherConversationHoldsGoesToTheMergeInstead) {
  auto outra = gravarRemota("outra", "srv-1", 3);
  auto c = gravarConversa("c", 1000);
  linkResponde("srv-1");
  EXPECT_EQ(base::rodar(espelhoDaConta(*estado)._vincularRemota(conta(), c)), "srv-1");
  EXPECT_EQ(ler(c.id())->remoteId, "srv-1");
  EXPECT_FALSE(ler(outra.id()));
}

TEST_F(EspelhoTest, TheAnswerImagesBecomeCloudPartsAndTheRevisionIsStored) {
  auto c = gravarRemota("c", "srv-1", 2);
  c.model = "zerezi-2";
  base::rodar(db->upsertConversation(c));
  auto resposta = mensagem(c, "assistant",
                           {ContentPart::text("aqui"), imagem(arquivo("a.png", 4), true),
                            imagem(raiz_ + "/sumiu.png"), imagem(arquivo("b.png", 3))});
  servico.responder("PUT", "/zu/conversations/srv-1/media",
                    responde(200, conversaDoServidor("srv-1", 5,
                                                     {{{"id", "f1"}, {"type", "image"}, {"index", 0}},
                                                      {{"id", "doc"}, {"type", "doc"}, {"index", 1}},
                                                      {{"id", "f2"}, {"type", "image"}, {"index", 2}, {"sensitive", true}}})));
  servico.responder("PATCH", "/zu/conversations/srv-1", responde(200, {{"id", "srv-1"}, {"revision", 6}}));
  base::rodar(espelhoDaConta(*estado)._finalizarEspelhoRemoto(&conta(), c, resposta));

  auto media = pedidosA("PUT", "/zu/conversations/srv-1/media");
  ASSERT_EQ(media.size(), 1u);
  auto imagens = json::parse(media[0]->corpo)["images"];
  ASSERT_EQ(imagens.size(), 2u) << "the vanished file is skipped, the others still go";
  EXPECT_EQ(imagens[0]["data"], "data:image/png;base64,eHh4eA==");
  EXPECT_EQ(imagens[0]["sensitive"], true);
  EXPECT_EQ(imagens[1]["sensitive"], false);

  auto partes = mensagensDe(c)[0].parts;
  EXPECT_EQ(partes[1].cloudId(), "f1");
  EXPECT_TRUE(partes[1].sensitive());
  EXPECT_EQ(partes[2].cloudId(), "f2") << "parts take the server's images in order";
  EXPECT_TRUE(partes[2].sensitive());
  EXPECT_FALSE(partes[3].naNuvem());

  auto patch = pedidosA("PATCH", "/zu/conversations/srv-1");
  ASSERT_EQ(patch.size(), 1u);
  EXPECT_EQ(json::parse(patch[0]->corpo)["model"], "zerezi-2");
  EXPECT_EQ(patch[0]->cabecalho("If-Match"), "5") << "the model goes with the revision the images gave";
  EXPECT_EQ(ler(c.id())->revision, 6);
}

TEST_F(EspelhoTest, AFailedImageUploadLeavesThePartsAndTheRevision) {
  auto c = gravarRemota("c", "srv-1", 2);
  auto resposta = mensagem(c, "assistant", {imagem(arquivo("a.png", 4))});
  servico.responder("PUT", "/zu/conversations/srv-1/media", responde(500, {{"error", {{"message", "fora"}}}}));
  servico.responder("PATCH", "/zu/conversations/srv-1", responde(500, {{"error", {{"message", "fora"}}}}));
  base::rodar(espelhoDaConta(*estado)._finalizarEspelhoRemoto(&conta(), c, resposta));
  EXPECT_FALSE(mensagensDe(c)[0].parts[0].naNuvem());
  EXPECT_EQ(ler(c.id())->revision, 2);
}

TEST_F(EspelhoTest, AnAnswerWithoutImagesStillUploadsAttachmentsAndSyncsTheModel) {
  auto c = gravarRemota("c", "srv-1", 2);
  mensagem(c, "user", {doc(arquivo("a.pdf", 3), "a.pdf")});
  auto resposta = mensagem(c, "assistant", {ContentPart::text("ok")});
  servico.responder("PUT", "/zu/conversations/srv-1/files", responde(200, {{"uploaded", json::array()}}));
  servico.responder("PATCH", "/zu/conversations/srv-1", responde(200, {{"id", "srv-1"}, {"revision", 3}}));
  base::rodar(espelhoDaConta(*estado)._finalizarEspelhoRemoto(&conta(), c, resposta));
  EXPECT_TRUE(pedidosA("PUT", "/zu/conversations/srv-1/media").empty());
  EXPECT_EQ(pedidosA("PUT", "/zu/conversations/srv-1/files").size(), 1u);
  EXPECT_EQ(pedidosA("PATCH", "/zu/conversations/srv-1").size(), 1u);
}

TEST_F(EspelhoTest, AnotherProvidersTurnUploadsThroughTheAccountNeverToThatProvider) {
  auto c = gravarRemota("c", "srv-1", 2);
  ProviderProfile outro("outro");
  outro.baseUrl = "http://127.0.0.1:9";
  base::rodar(store->writeKey(outro.id(), "chave-do-outro"));
  auto resposta = mensagem(c, "assistant", {imagem(arquivo("a.png", 4))});
  servico.responder("PUT", "/zu/conversations/srv-1/media", responde(200, conversaDoServidor("srv-1", 3, json::array())));
  servico.responder("PATCH", "/zu/conversations/srv-1", responde(200, {{"id", "srv-1"}, {"revision", 4}}));
  base::rodar(espelhoDaConta(*estado)._finalizarEspelhoRemoto(&outro, c, resposta));
  auto media = pedidosA("PUT", "/zu/conversations/srv-1/media");
  ASSERT_EQ(media.size(), 1u);
  EXPECT_NE(media[0]->cabecalho("Authorization").value_or("").find("chave-1"), std::string::npos);
  EXPECT_EQ(ler(c.id())->revision, 4);
}

TEST_F(EspelhoTest, AnUnlinkedConversationEndsTheFinishAtOnce) {
  auto c = gravarConversa("c", 1000);
  servico.responder("GET", "/zu/link", responde(200, json::object()));
  auto resposta = mensagem(c, "assistant", {imagem(arquivo("a.png", 4))});
  base::rodar(espelhoDaConta(*estado)._finalizarEspelhoRemoto(&conta(), c, resposta));
  ASSERT_EQ(servico.pedidos().size(), 1u);
  EXPECT_EQ(servico.pedidos()[0].caminho, "/zu/link");
}

TEST_F(EspelhoTest, TheModelSyncSkipsCopiesMissingOnTheServerAndSignedOutStates) {
  auto ausente = gravarRemota("a", "srv-ausente", 1);
  base::rodar(sincronizacaoDaConta(*estado)._marcarRemotaAusente("srv-ausente"));
  servico.esquecerPedidos();
  base::rodar(espelhoDaConta(*estado)._empurrarModeloDaConversa(ausente));

  auto semRemota = gravarConversa("b", 1000);
  base::rodar(espelhoDaConta(*estado)._empurrarModeloDaConversa(semRemota));

  auto ligada = gravarRemota("c", "srv-c", 1);
  provedoresEMotores(*estado).providers.clear();
  base::rodar(espelhoDaConta(*estado)._empurrarModeloDaConversa(ligada));
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(EspelhoTest, AModelConflictIsRetriedWithTheServerRevision) {
  auto c = gravarRemota("c", "srv-c", 1);
  int vezes = 0;
  servico.responder("PATCH", "/zu/conversations/srv-c", [&](const fakes::PedidoAoServico&) {
    return ++vezes == 1 ? conflito() : responde(200, {{"id", "srv-c"}, {"revision", 9}});
  });
  servico.responder("GET", "/zu/conversations/srv-c", responde(200, {{"id", "srv-c"}, {"revision", 8}}));
  base::rodar(espelhoDaConta(*estado)._empurrarModeloDaConversa(c));
  auto patch = pedidosA("PATCH", "/zu/conversations/srv-c");
  ASSERT_EQ(patch.size(), 2u);
  EXPECT_EQ(patch[0]->cabecalho("If-Match"), "1");
  EXPECT_EQ(patch[1]->cabecalho("If-Match"), "8");
  EXPECT_EQ(ler(c.id())->revision, 9);
}

} // namespace

namespace {

TEST(IdentidadeDoEspelhoTest, CompanionIdThenSyncedServerIdThenLocalId) {
  struct Caso {
    const char* nome;
    std::string id;
    std::string origem;
    std::optional<std::string> remoteId;
    bool sincroniza;
    std::string identidade;
  };
  const std::vector<Caso> casos = {
      {"companion conversation", "dazudir-abc", "dazudir", "srv-1", true, "dazudir-abc"},
      {"companion origin, other id", "loc-1", "dazudir", " srv-1 ", true, "srv-1"},
      {"synced", "loc-1", "", " srv-1 ", true, "srv-1"},
      {"not synced", "loc-1", "", "srv-1", false, "loc-1"},
      {"blank server id", "loc-1", "", "  ", true, "loc-1"},
      {"no server id", "loc-1", "", std::nullopt, true, "loc-1"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    zerezi::Conversation conversa(c.id, "", "", "", "t", 1, 1);
    conversa.origem = c.origem;
    conversa.remoteId = c.remoteId;
    conversa.sincroniza = c.sincroniza;
    EXPECT_EQ(zerezi::identidadeDoEspelho(conversa), c.identidade);
  }
}

} // namespace
