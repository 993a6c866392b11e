// The plan client of a conversation, its guards, and the upload of plan parts.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/estado/familias/dados_da_conta.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/fluxo.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/app/dados_da_conta/apoio.hpp"

namespace {

using fakes::PedidoAoServico;
using fakes::RespostaDoServico;
using nlohmann::json;
using zerezi::AppState;
using zerezi::ContentPart;
using zerezi::Conversation;
using zerezi::ErroDoPlano;
using zerezi::Message;

class PlanosTest : public teste::ComConta {
protected:
  void SetUp() override {
    ComConta::SetUp();
    zerezi::ProviderProfile outro("outro");
    outro.name = "Outro";
    outro.baseUrl = "http://127.0.0.1:1";
    provedoresEMotores(*estado).providers.push_back(outro);
  }

  // A conversation chatting through `provedor`, with a user message and an
  // answer carrying a plan.
  Conversation conversa(const std::string& provedor, std::optional<std::string> remoto = std::nullopt) {
    Conversation c = gravarConversa("Plano", 1000);
    c.providerId = provedor;
    c.remoteId = std::move(remoto);
    base::rodar(db->upsertConversation(c));
    mensagem(c, "m1", "user", {ContentPart::text("faça o plano")}, 1500);
    mensagem(c, "m2", "assistant", {ContentPart::text("aqui está"), ContentPart::metadado("1. ler", "plano")}, 2999);
    return c;
  }

  void mensagem(const Conversation& c, const std::string& id, const std::string& papel,
                std::vector<ContentPart> partes, std::int64_t quando) {
    base::rodar(db->upsertMessage(Message(id, c.id(), papel, std::move(partes), quando, quando)));
  }

  std::string erroDe(base::Tarefa<void> t) {
    try {
      base::rodar(std::move(t));
    } catch (const ErroDoPlano& e) {
      return e.what();
    }
    return "";
  }

  void metadadosRespondem() {
    servico.responderOutros([](const PedidoAoServico& p) {
      if (p.metodo == "PUT" && p.caminho.find("/metadata/") != std::string::npos) {
        return RespostaDoServico{200, json{{"message_id", "srv-" + p.caminho.substr(p.caminho.rfind('/') + 1)}}.dump()};
      }
      return RespostaDoServico{404, R"({"error":{"message":"nada"}})"};
    });
  }
};

TEST_F(PlanosTest, AChatThroughAnotherProviderGetsAServerCopyUnderItsLocalId) {
  auto c = conversa("outro");
  servico.responder("POST", "/zu/plano/conversa", responde(200, {{"conversation_id", "srv-c"}}));

  auto plano = base::rodar(dadosDaConta(*estado)._clienteDoPlano(c.id()));

  EXPECT_EQ(plano.conversa.remoteId, "srv-c");
  EXPECT_EQ(plano.contaId, "conta-ana");
  EXPECT_EQ(base::rodar(db->getConversation(c.id())).value().remoteId, "srv-c");
  auto posts = pedidosA("POST", "/zu/plano/conversa");
  ASSERT_EQ(posts.size(), 1u);
  const auto corpo = json::parse(posts[0].corpo);
  EXPECT_EQ(corpo["client_id"], c.id());
  EXPECT_FALSE(corpo.contains("remote_id"));
  EXPECT_EQ(corpo["messages"], json::parse(R"([
    {"id":"m1","role":"user","content":"faça o plano","created_at":1},
    {"id":"m2","role":"assistant","content":"aqui está","created_at":2}])"));
}

TEST_F(PlanosTest, AServerCopyWithoutClientIdCannotCarryPlans) {
  auto c = conversa("outro", "srv-c");
  servico.responder("GET", "/zu/conversations/srv-c", responde(200, {{"id", "srv-c"}, {"client_id", ""}}));

  EXPECT_EQ(erroDe(dadosDaConta(*estado)._sincronizarMetadadosDePlano(c.id())),
            "Não foi possível sincronizar o plano.");
  EXPECT_TRUE(pedidosA("POST", "/zu/plano/conversa").empty());
}

TEST_F(PlanosTest, AtMostFourHundredMessagesGetAServerCopy) {
  for (int total : {400, 401}) {
    SCOPED_TRACE(total);
    Conversation c = gravarConversa("Longa", 1000);
    c.providerId = "outro";
    base::rodar(db->upsertConversation(c));
    for (int i = 0; i < total; ++i)
      mensagem(c, c.id() + "-" + std::to_string(i), i % 2 ? "assistant" : "user", {ContentPart::text("x")}, 1000 + i);
    servico.responder("POST", "/zu/plano/conversa", responde(200, {{"conversation_id", "srv-" + std::to_string(total)}}));

    auto t = dadosDaConta(*estado)._clienteDoPlano(c.id());
    if (total == 400) {
      EXPECT_EQ(base::rodar(std::move(t)).conversa.remoteId, "srv-400");
    } else {
      EXPECT_THROW(base::rodar(std::move(t)), ErroDoPlano);
    }
  }
}

TEST_F(PlanosTest, AServerIdThatAnotherConversationHoldsIsRefused) {
  auto outra = gravarRemota("Outra", "srv-c", 1);
  auto c = conversa("outro");
  servico.responder("POST", "/zu/plano/conversa", responde(200, {{"conversation_id", "srv-c"}}));

  EXPECT_THROW(base::rodar(dadosDaConta(*estado)._clienteDoPlano(c.id())), ErroDoPlano);
  EXPECT_FALSE(base::rodar(db->getConversation(c.id())).value().remoteId);
}

TEST_F(PlanosTest, TheSamePlanIsSentOnceAndAChangedOneAgain) {
  auto c = conversa("", "srv-c");
  metadadosRespondem();

  base::rodar(dadosDaConta(*estado)._sincronizarMetadadosDePlano(c.id()));
  base::rodar(dadosDaConta(*estado)._sincronizarMetadadosDePlano(c.id()));

  auto puts = pedidosA("PUT", "/zu/conversations/srv-c/metadata/m2");
  ASSERT_EQ(puts.size(), 1u);
  const auto corpo = json::parse(puts[0].corpo);
  EXPECT_EQ(corpo["parts"], json::parse(R"([{"type":"plano","text":"1. ler"}])"));
  EXPECT_EQ(corpo["ref"]["id_local"], "m2");
  EXPECT_EQ(corpo["ref"]["ordinal"], 1);
  EXPECT_EQ(corpo["ref"]["papel"], "assistant");
  EXPECT_EQ(corpo["ref"]["sha256"].get<std::string>().size(), 64u);
  // Once sent, the message maps to the service's id.
  auto m2 = base::rodar(db->listMessages(c.id()))[1];
  EXPECT_EQ(dadosDaConta(*estado)._idRemotoDaMensagem(c, m2), "srv-m2");

  mensagem(c, "m2", "assistant", {ContentPart::text("aqui está"), ContentPart::metadado("1. ler 2. testar", "plano")},
           2999);
  base::rodar(dadosDaConta(*estado)._sincronizarMetadadosDePlano(c.id()));
  EXPECT_EQ(pedidosA("PUT", "/zu/conversations/srv-c/metadata/srv-m2").size(), 1u) << "under the service's id now";
}

TEST_F(PlanosTest, AMessageWrittenFromTheServerMapsToItsServerIdWithoutAsking) {
  Conversation c = gravarRemota("Do servidor", "srv-c", 1);
  Message daqui("m-local", c.id(), "user", {ContentPart::text("oi")}, 1, 1);
  Message deLa("srv-c:msg-9", c.id(), "assistant", {ContentPart::text("olá")}, 2, 2);
  EXPECT_EQ(dadosDaConta(*estado)._idRemotoDaMensagem(c, daqui), "m-local");
  EXPECT_EQ(dadosDaConta(*estado)._idRemotoDaMensagem(c, deLa), "msg-9");
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(PlanosTest, SigningOutDuringTheUploadStopsIt) {
  auto c = conversa("", "srv-c");
  mensagem(c, "m3", "user", {ContentPart::metadado("@ana", "mencao")}, 4000);
  servico.responderOutros([this](const PedidoAoServico& p) {
    // The person leaves the account while the first upload is out.
    sincronizacaoDaConta(*estado).conta.reset();
    return RespostaDoServico{200, json{{"message_id", "srv-" + p.caminho.substr(p.caminho.rfind('/') + 1)}}.dump()};
  });

  const std::string erro = erroDe(dadosDaConta(*estado)._sincronizarMetadadosDePlano(c.id()));

  EXPECT_EQ(erro, "Não foi possível sincronizar o plano.");
  EXPECT_EQ(servico.pedidos().size(), 1u) << "nothing more goes out for the account that left";
}

TEST_F(PlanosTest, AnOwnerSwitchDuringTheUploadStopsIt) {
  auto c = conversa("", "srv-c");
  mensagem(c, "m3", "user", {ContentPart::metadado("@ana", "mencao")}, 4000);
  servico.responderOutros([this](const PedidoAoServico&) {
    base::disparar(store->setContaLocal("outra@exemplo.com"), "trocar de dono no meio");
    return RespostaDoServico{200, R"({"message_id":"srv-m2"})"};
  });

  // The switch lands before the answer is read: the answer no longer belongs to the owner that sent it.
  const std::string erro = erroDe(dadosDaConta(*estado)._sincronizarMetadadosDePlano(c.id()));
  EXPECT_EQ(erro, "Não foi possível sincronizar o plano.");
  EXPECT_EQ(resumo(), std::vector<std::string>{"PUT /zu/conversations/srv-c/metadata/m2"})
      << "the second part never goes out under the new owner";
}

TEST_F(PlanosTest, TheOwnerChecksOfAPlan) {
  auto c = conversa("");
  EXPECT_EQ(dadosDaConta(*estado)._conferirContaDoPlano(c), "ana@exemplo.com");
  EXPECT_EQ(dadosDaConta(*estado)._conferirContaDoPlano(c, std::string("ana@exemplo.com")), "ana@exemplo.com");
  EXPECT_THROW(dadosDaConta(*estado)._conferirContaDoPlano(c, std::string("bia@exemplo.com")), ErroDoPlano);
  auto alheia = c;
  alheia.conta = "bia@exemplo.com";
  EXPECT_THROW(dadosDaConta(*estado)._conferirContaDoPlano(alheia), ErroDoPlano);

  base::rodar(dadosDaConta(*estado)._conferirDonoDoPlano(c.id()));
  EXPECT_EQ(erroDe(dadosDaConta(*estado)._conferirDonoDoPlano("nao-existe")), "Referência bloqueada.");
  base::rodar(db->upsertConversation(alheia));
  EXPECT_EQ(erroDe(dadosDaConta(*estado)._conferirDonoDoPlano(c.id())), "Referência bloqueada.");
}

} // namespace
