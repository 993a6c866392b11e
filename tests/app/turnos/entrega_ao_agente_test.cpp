// A reply in a notice conversation handed to the account's agent over the
// fake account service: the outcome the turn reads, the older route when the
// service lacks the new one, and the replies that never leave this computer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/espelho_da_conta.hpp"
#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "core/aviso_conversa/fala_no_aviso.hpp"
#include "tests/app/plano/apoio_plano.hpp"

namespace {

using zerezi::ContentPart;
using zerezi::Conversation;

class EntregaAoAgente : public teste::PlanoTeste {
protected:
  // A notice the account's agent raised, mirrored on the service.
  Conversation aviso(const std::string& origem = "Robô de deploy") {
    auto c = gravarConversa("Aviso", 1000);
    c.origem = origem;
    c.remoteId = "srv-aviso-" + c.id();
    base::rodar(db->upsertConversation(c));
    return c;
  }
  bool entregar(const Conversation& c, const std::string& texto, std::vector<ContentPart> anexos = {}) {
    return base::rodar(estado->_entregarAoAgenteDaVps(c, texto, std::move(anexos), "m-1"));
  }
  const zerezi::EncaminhamentoDoAviso* desfecho(const Conversation& c) {
    auto it = estado->encaminhamentosDosAvisos.find(c.id());
    return it == estado->encaminhamentosDosAvisos.end() ? nullptr : &it->second;
  }
  std::vector<fakes::PedidoAoServico> avisosPedidos() {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.caminho.find("/aviso-") != std::string::npos) r.push_back(p);
    return r;
  }
};

TEST_F(EntregaAoAgente, AForwardedRequestForActionLeavesTheOutcomeForTheTurn) {
  auto c = aviso();
  servico.atenderAvisos(zerezi::identidadeDoEspelho(c),
                        {200, R"({"agente":" Robô 2 ","encaminhado":true,"estado":"fila: 2 tarefas"})"});
  EXPECT_FALSE(entregar(c, "pode publicar")) << "the local model still answers";
  const auto pedidos = avisosPedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(pedidos[0].corpo),
            (nlohmann::json{{"texto", "pode publicar"}, {"classe", "acao"}, {"mensagem_id", "m-1"}}));
  ASSERT_TRUE(desfecho(c));
  EXPECT_EQ(desfecho(c)->agente, "Robô 2");
  EXPECT_TRUE(desfecho(c)->encaminhado);
  EXPECT_TRUE(desfecho(c)->pedidoDeAcao);
  EXPECT_FALSE(desfecho(c)->acaoRecusada);
  EXPECT_EQ(desfecho(c)->estado, "fila: 2 tarefas");
}

TEST_F(EntregaAoAgente, WithoutTheNewRouteTheOlderOneAnswersAndNoLocalAnswerIsMade) {
  auto c = aviso();
  servico.atenderAvisos(zerezi::identidadeDoEspelho(c), {404, R"({"error":{"message":"sem rota"}})"},
                        {200, R"({"atendido":true})"});
  provedor.esquecerPedidos();
  EXPECT_EQ(base::rodar(estado->sendEm(c.id(), "aprova o deploy")), zerezi::ResultadoEnvio::enviado);
  EXPECT_EQ(avisosPedidos().size(), 2u) << "the new route, then the older one";
  teste::girar(std::chrono::milliseconds(100));
  EXPECT_TRUE(provedor.pedidos().empty()) << "the agent answered: the local model stays quiet";

  // An older route that did not take it lets the model answer.
  servico.atenderAvisos(zerezi::identidadeDoEspelho(c), {405, "{}"}, {200, R"({"atendido":false})"});
  EXPECT_FALSE(entregar(c, "aprova o deploy"));
}

TEST_F(EntregaAoAgente, AFailingServiceTellsTheTurnOnlyAboutARequestForAction) {
  auto c = aviso();
  servico.atenderAvisos(zerezi::identidadeDoEspelho(c), {500, R"({"error":{"message":"caiu"}})"});
  EXPECT_FALSE(entregar(c, "pode publicar"));
  ASSERT_TRUE(desfecho(c));
  EXPECT_TRUE(desfecho(c)->pedidoDeAcao);
  EXPECT_FALSE(desfecho(c)->encaminhado);
  EXPECT_EQ(desfecho(c)->agente, "Robô de deploy");
  EXPECT_FALSE(entregar(c, "valeu!"));
  EXPECT_EQ(desfecho(c), nullptr) << "a casual reply leaves no outcome";
}

TEST_F(EntregaAoAgente, RepliesThatMayNotBeHandedOffNeverReachTheService) {
  auto c = aviso();
  servico.atenderAvisos(zerezi::identidadeDoEspelho(c), {200, R"({"encaminhado":true})"});
  ASSERT_FALSE(entregar(c, "pode publicar"));
  ASSERT_TRUE(desfecho(c));
  EXPECT_FALSE(entregar(c, "pode publicar", {ContentPart::text("anexo")}));
  EXPECT_EQ(desfecho(c), nullptr) << "the earlier outcome is cleared all the same";
  auto companheiro = aviso("dazudir");
  auto semSincronia = aviso();
  semSincronia.sincroniza = false;
  auto semCopia = aviso();
  semCopia.remoteId.reset();
  servico.esquecerPedidos();
  for (const auto& x : {companheiro, semSincronia, semCopia}) EXPECT_FALSE(entregar(x, "pode publicar"));
  EXPECT_FALSE(entregar(c, "   "));
  EXPECT_TRUE(avisosPedidos().empty());
}

TEST(FalaNoAviso, RepliesAreClassedAsTheAgentNeedsThem) {
  using zerezi::FalaNoAviso;
  const std::vector<std::pair<std::string, FalaNoAviso>> casos = {
      {"", FalaNoAviso::casual},
      {"Sim", FalaNoAviso::acao},
      {"pode sim!!", FalaNoAviso::acao},
      {"Aprova o deploy", FalaNoAviso::acao},
      {"pode publicar a versão?", FalaNoAviso::acao},
      {"qual versão saiu?", FalaNoAviso::pergunta},
      {"valeu, obrigado 🎉", FalaNoAviso::casual},
      {"Parabéns, muito sucesso", FalaNoAviso::casual},
      {"parabéns pelo sucesso", FalaNoAviso::pergunta},
      {"o relatório chegou atrasado ontem de novo", FalaNoAviso::pergunta},
      {"entendi o problema", FalaNoAviso::pergunta},
  };
  for (const auto& [texto, classe] : casos) EXPECT_EQ(zerezi::classificarFalaNoAviso(texto), classe) << texto;
}

} // namespace
