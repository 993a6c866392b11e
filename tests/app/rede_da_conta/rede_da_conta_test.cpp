#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/rede_da_conta.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace {

using zerezi::AppState;
using zerezi::ContentPart;
using zerezi::Conversation;
using zerezi::Message;

const std::string kPedido = "Escreva um poema sobre o mar";

class RedeDaContaTest : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    zerezi::ProviderProfile p("zu");
    p.ziVidu = true;
    p.baseUrl = servico.endereco();
    provedoresEMotores(*estado).providers.push_back(p);
  }

  // The open conversation: a prompt and its answer of 20 characters that ended as `status`.
  void abrir(std::optional<std::string> remoto, const std::string& status = "failed",
             const std::string& idDoPedido = "") {
    // One server id holds one local conversation: the previous case's goes.
    if (nucleo(*estado).current) base::rodar(db->deleteConversation(nucleo(*estado).current->id()));
    Conversation c(zerezi::NucleoDoEstado::newId(), sincronizacaoDaConta(*estado).contaDasConversas(), "", "", "t",
                   1000, 1000);
    c.remoteId = std::move(remoto);
    base::rodar(db->upsertConversation(c));
    Message u(idDoPedido.empty() ? c.id() + "-u1" : idDoPedido, c.id(), "user", {ContentPart::text(kPedido)}, 1000, 1000);
    Message a(c.id() + "-a1", c.id(), "assistant", {ContentPart::text(std::string(20, 'x'))}, 2000, 2000);
    a.status = status;
    a.error = "caiu";
    base::rodar(db->upsertMessage(u));
    base::rodar(db->upsertMessage(a));
    nucleo(*estado).current = c;
    nucleo(*estado).messages = {u, a};
  }

  void servidor(const std::string& pedido, std::size_t tamanho, const std::string& id = "srv-1") {
    nlohmann::json r = {{"id", id},
                        {"messages",
                         {{{"id", "m1"}, {"role", "user"}, {"content", pedido}},
                          {{"id", "m2"}, {"role", "assistant"}, {"content", std::string(tamanho, 'y')}}}}};
    servico.responder("GET", "/zu/conversations/" + id, fakes::RespostaDoServico{200, r.dump()});
  }

  Message resposta() {
    auto ms = base::rodar(db->listMessages(nucleo(*estado).current->id()));
    return ms.back();
  }
  bool recuperar() { return base::rodar(redeDaConta(*estado).recuperarDoServidor()); }

  fakes::ServicoDeConta servico;
};

TEST_F(RedeDaContaTest, ALongerServerAnswerToTheSamePromptReplacesTheFailedOne) {
  abrir("srv-1");
  servidor("  escreva um POEMA sobre o mar ", 500);
  int avisos = 0;
  nucleo(*estado).adicionarOuvinte([&] { ++avisos; });

  EXPECT_TRUE(recuperar());
  Message m = resposta();
  EXPECT_EQ(m.status, "completed");
  EXPECT_EQ(m.error, std::nullopt);
  EXPECT_EQ(m.text(), std::string(500, 'y'));
  ASSERT_EQ(m.parts.size(), 1u);
  EXPECT_EQ(m.parts[0].storage(), "local");
  EXPECT_GT(m.updatedAt, 2000);
  EXPECT_EQ(nucleo(*estado).messages.back().status, "completed");
  EXPECT_GE(avisos, 1);
}

// The server's last answer may belong to a later prompt sent from another
// device; it must not overwrite the answer of this one.
TEST_F(RedeDaContaTest, NothingChangesUnlessTheServerAnswersTheSamePromptWithMore) {
  struct Caso {
    const char* nome;
    std::string pedidoNoServidor;
    std::size_t tamanho;
    std::string idDoPedidoLocal;
    bool troca;
  } casos[] = {
      {"same length", kPedido, 20, "", false},
      {"shorter", kPedido, 5, "", false},
      {"answer to another prompt", "Agora escreva sobre a montanha", 500, "", false},
      {"other text but the same message id", "(editado no servidor)", 500, "srv-1:m1", true},
  };
  for (const auto& c : casos) {
    abrir("srv-1", "failed", c.idDoPedidoLocal);
    servico.esquecerPedidos();
    servidor(c.pedidoNoServidor, c.tamanho);
    EXPECT_EQ(recuperar(), c.troca) << c.nome;
    EXPECT_EQ(resposta().status, c.troca ? "completed" : "failed") << c.nome;
  }
}

TEST_F(RedeDaContaTest, ACancelledAnswerIsRecoveredOnlyWhenThePersonDidNotStopIt) {
  abrir("srv-1", "cancelled");
  servidor(kPedido, 500);
  auto& sessao = motorDeTurnos(*estado).sessoes[nucleo(*estado).current->id()];
  sessao = std::make_unique<zerezi::SessaoDeConversa>();
  sessao->cancelada = true;
  EXPECT_FALSE(recuperar());
  EXPECT_TRUE(servico.pedidos().empty());

  motorDeTurnos(*estado).sessoes.clear();
  EXPECT_TRUE(recuperar());
  EXPECT_EQ(resposta().status, "completed");
}

TEST_F(RedeDaContaTest, NoRecoveryWhileAnsweringWithAQueueOrForAnAnswerThatDidNotFail) {
  abrir("srv-1", "completed");
  servidor(kPedido, 500);
  EXPECT_FALSE(recuperar());

  abrir("srv-1");
  filasDoEstado(*estado).filas[nucleo(*estado).current->id()] = {
      Message("q1", nucleo(*estado).current->id(), "user", {}, 3000, 3000)};
  EXPECT_FALSE(recuperar());
  filasDoEstado(*estado).filas.clear();

  auto& sessao = motorDeTurnos(*estado).sessoes[nucleo(*estado).current->id()];
  sessao = std::make_unique<zerezi::SessaoDeConversa>();
  sessao->gerando = true;
  EXPECT_FALSE(recuperar());
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(RedeDaContaTest, WithoutAServerIdTheLinkIsAskedAndKept) {
  abrir(std::nullopt);
  servico.responder("GET", "/zu/link", fakes::RespostaDoServico{200, R"({"conversation_id":"srv-9"})"});
  servidor(kPedido, 500, "srv-9");

  EXPECT_TRUE(recuperar());
  auto c = base::rodar(db->getConversation(nucleo(*estado).current->id()));
  EXPECT_EQ(c->remoteId, std::optional<std::string>("srv-9"));
  EXPECT_EQ(nucleo(*estado).current->remoteId, std::optional<std::string>("srv-9"));
}

TEST_F(RedeDaContaTest, ALinkThatCannotBeKeptLeavesTheAnswerAsItWas) {
  Conversation outra(zerezi::NucleoDoEstado::newId(), sincronizacaoDaConta(*estado).contaDasConversas(), "", "",
                     "outra", 1, 1);
  outra.remoteId = "srv-9";
  base::rodar(db->upsertConversation(outra));
  abrir(std::nullopt);
  servico.responder("GET", "/zu/link", fakes::RespostaDoServico{200, R"({"conversation_id":"srv-9"})"});
  servidor(kPedido, 500, "srv-9");

  EXPECT_FALSE(recuperar());
  EXPECT_EQ(resposta().status, "failed");
  EXPECT_EQ(resposta().text(), std::string(20, 'x'));
}

TEST_F(RedeDaContaTest, AServerCopyThatIsGoneIsMarkedMissingAndNotAskedForAgain) {
  abrir("srv-1");
  servico.responder("GET", "/zu/conversations/srv-1",
                    fakes::RespostaDoServico{404, R"({"error":{"message":"não existe"}})"});
  EXPECT_FALSE(recuperar());
  EXPECT_TRUE(sincronizacaoDaConta(*estado).remotaAusenteNoServidor("srv-1"));
  EXPECT_EQ(resposta().status, "failed");

  servico.esquecerPedidos();
  EXPECT_FALSE(recuperar());
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(RedeDaContaTest, AServiceFailureLeavesTheAnswerAsItWas) {
  abrir("srv-1");
  servico.responder("GET", "/zu/conversations/srv-1",
                    fakes::RespostaDoServico{500, R"({"error":{"message":"caiu"}})"});
  EXPECT_FALSE(recuperar());
  EXPECT_EQ(resposta().status, "failed");
  EXPECT_FALSE(sincronizacaoDaConta(*estado).remotaAusenteNoServidor("srv-1"));
}

TEST_F(RedeDaContaTest, TheNetworkMarkNotifiesOnlyWhenItChanges) {
  int avisos = 0;
  nucleo(*estado).adicionarOuvinte([&] { ++avisos; });
  redeDaConta(*estado).marcarRedeOk();
  EXPECT_EQ(avisos, 0);
  redeDaConta(*estado).marcarFalhaDeRede();
  EXPECT_TRUE(redeDaConta(*estado).ultimaFalhaDeRede);
  EXPECT_EQ(avisos, 1);
  redeDaConta(*estado).marcarRedeOk();
  EXPECT_FALSE(redeDaConta(*estado).ultimaFalhaDeRede);
  EXPECT_EQ(avisos, 2);
}

} // namespace
