// Scheduled-report commands typed in a chat are carried out on the account's
// reports service and mirrored to the account, never sent to the model.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_de_mensagem.hpp"
#include "base/fluxo.hpp"
#include "core/mcp/mcp.hpp"
#include "core/mcp_eventos/mcp_eventos_api.hpp"
#include "core/mcp_eventos/relatorio_no_chat.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/app/plano/apoio_plano.hpp"
#include "tests/fakes/eventos_mcp_falsos.hpp"

namespace {

using nlohmann::json;
using zerezi::ContentPart;
using zerezi::McpEventosApi;
using zerezi::ResultadoEnvio;
using zerezi::ServidorMcp;

class RelatorioNoChat : public teste::PlanoTeste {
protected:
  void SetUp() override {
    PlanoTeste::SetUp();
    ligar("Loja");
    McpEventosApi::usarCredencial([this]() -> base::Tarefa<std::optional<McpEventosApi::Credencial>> {
      co_return McpEventosApi::Credencial{servico.endereco(), "chave-1"};
    });
    provedor.responder("POST", "/v1/chat/completions", resposta({"resposta da IA"}));
  }
  void TearDown() override {
    McpEventosApi::usarCredencial(nullptr);
    zerezi::Mcp::instance().servidores.clear();
    zerezi::Mcp::instance().ferramentas.clear();
    PlanoTeste::TearDown();
  }

  // A switched-on server that lists the event tools (or not).
  static void ligar(const std::string& nome, bool comEventos = true) {
    ServidorMcp s;
    s.nome = nome;
    s.url = "https://mcp.exemplo.com/" + nome;
    auto& mcp = zerezi::Mcp::instance();
    mcp.servidores.push_back(s);
    auto& lista = mcp.ferramentas[s.slug()];
    for (const char* f : {"notificacoes_assinar", "notificacoes_cancelar", "eventos_listar", "eventos_tipos"}) {
      if (!comEventos && std::string(f) == "eventos_tipos") continue;
      zerezi::FerramentaMcp ferramenta;
      ferramenta.servidor = s.slug();
      ferramenta.name = f;
      lista.push_back(ferramenta);
    }
  }

  void relatorioNoServico(const std::string& id, const std::string& slug, const std::string& nome,
                          const std::string& estado = "ativa") {
    eventos.relatorio({{"id", id},
                       {"conexao_slug", slug},
                       {"nome", nome},
                       {"pedido", "o pedido de " + nome},
                       {"agenda", {{"freq", "diaria"}, {"dias_semana", json::array()}, {"hora", 9}, {"minuto", 0}}},
                       {"fuso", "UTC"},
                       {"estado", estado}});
  }

  fakes::EventosMcpFalsos eventos{servico};
};

TEST_F(RelatorioNoChat, ACommandIsAnsweredInTheChatAndMirroredInSeconds) {
  auto c = abrir();
  const std::string comando = "Me manda todo dia às 9h as vendas";

  EXPECT_EQ(base::rodar(motorDeTurnos(*estado).send("  " + comando + " ", {})), ResultadoEnvio::enviado);

  auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[0].role, "user");
  EXPECT_EQ(ms[0].text(), comando);
  EXPECT_EQ(ms[1].role, "assistant");
  EXPECT_EQ(ms[1].text(), "Pronto: vou mandar «as vendas» todo dia às 09:00 aqui no Zerezi.");
  EXPECT_EQ(ms[1].parentId, ms[0].id());
  EXPECT_EQ(ms[1].status, "completed");
  EXPECT_GT(ms[1].createdAt, ms[0].createdAt);
  EXPECT_TRUE(provedor.pedidos().empty());
  ASSERT_EQ(eventos.relatorios.size(), 1u);
  const json& criado = eventos.relatorios[0];
  EXPECT_EQ(criado["conexao_slug"], "loja");
  EXPECT_EQ(criado["pedido"], "as vendas");
  EXPECT_EQ(criado["agenda"]["freq"], "diaria");
  EXPECT_EQ(criado["agenda"]["hora"], 9);
  EXPECT_FALSE(criado["fuso"].get<std::string>().empty());
  auto criacao = pedidosQueTerminamEm("POST", "/zu/mcp-relatorios");
  ASSERT_EQ(criacao.size(), 1u);
  EXPECT_EQ(json::parse(criacao[0].corpo)["mcp_url"], "https://mcp.exemplo.com/Loja");
  EXPECT_EQ(base::rodar(db->getConversation(c.id()))->title, comando);

  ASSERT_TRUE(teste::esperarAte([&] { return motorDeTurnos(*estado).posRespostaPendentes() == 0; }));
  auto espelhos = pedidosQueTerminamEm("POST", "/zu/plano/conversa");
  ASSERT_EQ(espelhos.size(), 1u);
  const auto corpo = json::parse(espelhos[0].corpo);
  EXPECT_EQ(corpo["client_id"], c.id());
  ASSERT_EQ(corpo["messages"].size(), 2u);
  EXPECT_EQ(corpo["messages"][0]["created_at"], ms[0].createdAt / 1000);
  EXPECT_EQ(corpo["messages"][1]["content"], ms[1].text());
  EXPECT_EQ(base::rodar(db->getConversation(c.id()))->remoteId, "srv-" + c.id());
}

TEST_F(RelatorioNoChat, AFailingReportServiceStillAnswersInTheChat) {
  auto c = abrir();
  servico.responder("GET", "/zu/mcp-relatorios", fakes::RespostaDoServico{503, "{}"});
  EXPECT_EQ(base::rodar(motorDeTurnos(*estado).sendEm(c.id(), "pause o relatório Vendas")), ResultadoEnvio::enviado);
  auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[1].text(), "Não consegui atualizar o relatório. Tente novamente.");
  EXPECT_EQ(pedidosQueTerminamEm("GET", "/zu/mcp-relatorios").size(), 1u);
  EXPECT_TRUE(provedor.pedidos().empty());
}

// An edit turned into a command replaces its question and what followed.
TEST_F(RelatorioNoChat, AnEditIntoACommandReplacesTheOldTurn) {
  auto c = abrir();
  base::rodar(motorDeTurnos(*estado).send("Oi", {}));
  auto antes = linhas(c.id());
  ASSERT_EQ(antes.size(), 2u);

  const std::string comando = "send me every day at 8am a summary of open tickets";
  base::rodar(operacoesDeMensagem(*estado).editAndResend(antes[0], comando));

  auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[0].text(), comando);
  EXPECT_EQ(ms[1].text(), "Pronto: vou mandar «a summary of open tickets» todo dia às 08:00 aqui no Zerezi.");
  EXPECT_EQ(eventos.relatorios.size(), 1u);
  EXPECT_EQ(provedor.pedidos().size(), 1u);
}

TEST_F(RelatorioNoChat, WhatIsNotSurelyACommandGoesToTheModel) {
  struct Caso {
    const char* nome;
    std::string texto;
    bool anexo;
    const char* outroServidor; // switched on beside "Loja"
    bool outroComEventos;
  };
  const std::vector<Caso> casos{
      {"pergunta", "Programe um relatório todo dia 9h com vendas?", false, nullptr, true},
      {"com anexo", "Programe um relatório todo dia 9h com vendas", true, nullptr, true},
      {"sem pedido", "me manda todo dia 9h", false, nullptr, true},
      {"sem agenda", "programe um relatório amanhã com vendas", false, nullptr, true},
      {"duas conexões sem nome", "Programe um relatório todo dia 9h com vendas", false, "Estoque", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    if (caso.outroServidor) ligar(caso.outroServidor, caso.outroComEventos);
    auto c = abrir();
    provedor.esquecerPedidos();
    std::vector<ContentPart> anexos;
    if (caso.anexo) anexos.push_back(ContentPart::metadado("x", "nota"));
    base::rodar(motorDeTurnos(*estado).send(caso.texto, anexos));
    EXPECT_EQ(provedor.pedidos().size(), 1u);
    EXPECT_TRUE(pedidosQueTerminamEm("POST", "/zu/mcp-relatorios").empty());
  }
}

TEST_F(RelatorioNoChat, TheNamedConnectionIsChosenAmongSeveral) {
  ligar("Estoque");
  ligar("Agenda", false); // no event tools: never a candidate
  relatorioNoServico("r1", "estoque", "Giro do estoque");
  relatorioNoServico("r2", "loja", "Giro");
  auto c = abrir();
  base::rodar(motorDeTurnos(*estado).send("remova o relatório giro do estoque", {}));
  const auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[1].text(), "Relatório «Giro do estoque» removido.");
  ASSERT_EQ(eventos.relatorios.size(), 1u);
  EXPECT_EQ(eventos.relatorios[0]["id"], "r2");
}

TEST_F(RelatorioNoChat, AnUnclearNameAsksForTheExactOne) {
  relatorioNoServico("r1", "loja", "Vendas do dia");
  relatorioNoServico("r2", "loja", "Vendas da semana");
  relatorioNoServico("r3", "outra", "Vendas");
  auto c = abrir();
  base::rodar(motorDeTurnos(*estado).send("pause o relatório vendas", {}));
  EXPECT_EQ(linhas(c.id()).at(1).text(), "Diga o nome exato do relatório.\n«Vendas do dia», «Vendas da semana»");
  base::rodar(motorDeTurnos(*estado).send("pause o relatório VENDAS DA SEMANA", {}));
  EXPECT_EQ(linhas(c.id()).at(3).text(), "Relatório «Vendas da semana» pausado.");
  EXPECT_EQ(eventos.relatorios[1]["estado"], "pausada");
}

TEST_F(RelatorioNoChat, WithoutSyncNothingGoesToTheAccount) {
  relatorioNoServico("r1", "loja", "Vendas", "pausada");
  auto c = gravarConversa("Sem sync", 1000);
  c.sincroniza = false;
  base::rodar(db->upsertConversation(c));
  base::rodar(motorDeTurnos(*estado).sendEm(c.id(), "retome o relatório Vendas"));
  ASSERT_TRUE(teste::esperarAte([&] { return motorDeTurnos(*estado).posRespostaPendentes() == 0; }));
  const auto ms = linhas(c.id());
  ASSERT_EQ(ms.size(), 2u);
  EXPECT_EQ(ms[1].text(), "Relatório «Vendas» retomado.");
  EXPECT_EQ(eventos.relatorios[0]["estado"], "ativa");
  EXPECT_TRUE(pedidosQueTerminamEm("POST", "/zu/plano/conversa").empty());
}

} // namespace
