// Scheduled-report commands typed in a chat are answered by the report
// service and mirrored to the account, never sent to the model.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_de_mensagem.hpp"
#include "base/fluxo.hpp"
#include "core/mcp/mcp.hpp"
#include "core/mcp_eventos/relatorio_no_chat.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/app/plano/apoio_plano.hpp"

namespace {

using nlohmann::json;
using zerezi::ContentPart;
using zerezi::PedidoDeRelatorioNoChat;
using zerezi::ResultadoEnvio;
using zerezi::ServidorMcp;

class RelatorioNoChat : public teste::PlanoTeste {
protected:
  void SetUp() override {
    PlanoTeste::SetUp();
    ligar("Loja");
    zerezi::executorDeRelatorioNoChat() = [this](PedidoDeRelatorioNoChat p, ServidorMcp s,
                                                 std::string fuso) -> base::Tarefa<std::string> {
      pedidos.push_back(p);
      servidores.push_back(s.nome);
      fusos.push_back(fuso);
      if (falhar) throw std::runtime_error("serviço fora do ar");
      co_return "Relatório criado: todo dia às 9h.";
    };
    provedor.responder("POST", "/v1/chat/completions", resposta({"resposta da IA"}));
  }
  void TearDown() override {
    zerezi::executorDeRelatorioNoChat() = nullptr;
    zerezi::Mcp::instance().servidores.clear();
    PlanoTeste::TearDown();
  }

  static void ligar(const std::string& nome) {
    ServidorMcp s;
    s.nome = nome;
    s.url = "https://mcp.exemplo.com/" + nome;
    zerezi::Mcp::instance().servidores.push_back(s);
  }

  std::vector<PedidoDeRelatorioNoChat> pedidos;
  std::vector<std::string> servidores;
  std::vector<std::string> fusos;
  bool falhar = false;
};

TEST_F(RelatorioNoChat, ACommandIsAnsweredInTheChatAndMirroredInSeconds) {
  auto c = abrir();
  const std::string comando = "Agende um relatório diário das vendas às 9h";

  EXPECT_EQ(base::rodar(motorDeTurnos(*estado).send("  " + comando + " ", {})), ResultadoEnvio::enviado);

  auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[0].role, "user");
  EXPECT_EQ(ms[0].text(), comando);
  EXPECT_EQ(ms[1].role, "assistant");
  EXPECT_EQ(ms[1].text(), "Relatório criado: todo dia às 9h.");
  EXPECT_EQ(ms[1].parentId, ms[0].id());
  EXPECT_EQ(ms[1].status, "completed");
  EXPECT_GT(ms[1].createdAt, ms[0].createdAt);
  EXPECT_TRUE(provedor.pedidos().empty());
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].acao, "criar");
  EXPECT_EQ(servidores, std::vector<std::string>{"Loja"});
  EXPECT_FALSE(fusos[0].empty());
  EXPECT_EQ(base::rodar(db->getConversation(c.id()))->title, comando);

  ASSERT_TRUE(teste::esperarAte([&] { return motorDeTurnos(*estado).posRespostaPendentes() == 0; }));
  auto espelhos = pedidosQueTerminamEm("POST", "/zu/plano/conversa");
  ASSERT_EQ(espelhos.size(), 1u);
  const auto corpo = json::parse(espelhos[0].corpo);
  EXPECT_EQ(corpo["client_id"], c.id());
  ASSERT_EQ(corpo["messages"].size(), 2u);
  EXPECT_EQ(corpo["messages"][0]["created_at"], ms[0].createdAt / 1000);
  EXPECT_EQ(corpo["messages"][1]["content"], "Relatório criado: todo dia às 9h.");
  EXPECT_EQ(base::rodar(db->getConversation(c.id()))->remoteId, "srv-" + c.id());
}

TEST_F(RelatorioNoChat, AFailingReportServiceStillAnswersInTheChat) {
  auto c = abrir();
  falhar = true;
  EXPECT_EQ(base::rodar(motorDeTurnos(*estado).sendEm(c.id(), "pause o relatório \"Vendas\"")),
            ResultadoEnvio::enviado);
  auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[1].text(), "Não consegui atualizar o relatório. Tente novamente.");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].acao, "pausar");
  EXPECT_EQ(pedidos[0].nome, "Vendas");
  EXPECT_TRUE(fusos[0].empty());
  EXPECT_TRUE(provedor.pedidos().empty());
}

// An edit turned into a command replaces its question and what followed.
TEST_F(RelatorioNoChat, AnEditIntoACommandReplacesTheOldTurn) {
  auto c = abrir();
  base::rodar(motorDeTurnos(*estado).send("Oi", {}));
  auto antes = linhas(c.id());
  ASSERT_EQ(antes.size(), 2u);

  base::rodar(operacoesDeMensagem(*estado).editAndResend(antes[0], "Agende um relatório diário das vendas às 9h"));

  auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[0].text(), "Agende um relatório diário das vendas às 9h");
  EXPECT_EQ(ms[1].text(), "Relatório criado: todo dia às 9h.");
  EXPECT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(provedor.pedidos().size(), 1u);
}

TEST_F(RelatorioNoChat, WhatIsNotSurelyACommandGoesToTheModel) {
  struct Caso {
    const char* nome;
    std::string texto;
    bool anexo;
    bool duasConexoes;
  };
  const std::vector<Caso> casos{
      {"pergunta", "Como agendar um relatório?", false, false},
      {"com anexo", "Agende um relatório diário", true, false},
      {"duas conexões sem nome", "Agende um relatório diário", false, true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    if (caso.duasConexoes) ligar("Estoque");
    auto c = abrir();
    provedor.esquecerPedidos();
    std::vector<ContentPart> anexos;
    if (caso.anexo) anexos.push_back(ContentPart::metadado("x", "nota"));
    base::rodar(motorDeTurnos(*estado).send(caso.texto, anexos));
    EXPECT_EQ(provedor.pedidos().size(), 1u);
    EXPECT_TRUE(pedidos.empty());
  }
}

TEST_F(RelatorioNoChat, TheNamedConnectionIsChosenAmongSeveral) {
  ligar("Estoque");
  auto c = abrir();
  base::rodar(motorDeTurnos(*estado).send("remova o relatório do estoque", {}));
  EXPECT_EQ(servidores, std::vector<std::string>{"Estoque"});
  EXPECT_EQ(pedidos.at(0).acao, "remover");
  EXPECT_EQ(linhas(c.id()).size(), 2u);
}

TEST_F(RelatorioNoChat, WithoutSyncNothingGoesToTheAccount) {
  auto c = gravarConversa("Sem sync", 1000);
  c.sincroniza = false;
  base::rodar(db->upsertConversation(c));
  base::rodar(motorDeTurnos(*estado).sendEm(c.id(), "retome o relatório"));
  ASSERT_TRUE(teste::esperarAte([&] { return motorDeTurnos(*estado).posRespostaPendentes() == 0; }));
  EXPECT_EQ(linhas(c.id()).size(), 2u);
  EXPECT_TRUE(pedidosQueTerminamEm("POST", "/zu/plano/conversa").empty());
}

} // namespace
