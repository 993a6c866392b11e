// A whole chat turn with an MCP server chosen for the conversation, in each
// provider's wire format: the tool offered, the call through the executor
// and the permission gate, and its result in the next request; a server the
// conversation did not choose is refused.
#include <filesystem>

#include <gtest/gtest.h>

#include "app/estado/familias/lista_de_ferramentas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/app/lista_de_ferramentas/apoio_lista.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/app/turnos/rodadas_do_modelo.hpp"
#include "tests/fakes/canal_mcp_falso.hpp"

namespace zerezi {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The tools a server lists, as the channel's list gives them.
std::vector<FerramentaMcp> doCanal(const std::string& slug, const fakes::CanalMcpFalso& canal) {
  std::vector<FerramentaMcp> r;
  for (const auto& f : canal.ferramentas)
    r.push_back(FerramentaMcp{slug, f["name"], f.value("description", ""), ValorJson(f["inputSchema"]), false});
  return r;
}

class TurnoComMcp : public teste::TurnosTeste {
protected:
  void SetUp() override {
    teste::TurnosTeste::SetUp();
    teste::limparVizinhos();
    teste::guardarServidores(*store, json::array({{{"nome", "Alfa"}, {"slug", "alfa"}, {"ligado", true}},
                                                  {{"nome", "Beta"}, {"slug", "beta"}, {"ligado", true}}}));
    teste::servidorPronto("alfa", alfa, doCanal("alfa", *alfa));
    teste::servidorPronto("beta", beta, doCanal("beta", *beta));
    ligarMcpNoExecutor();
    Mcp::instance().escopoDaConversa = [this](std::string id) {
      return motorDeTurnos(*estado).escopoMcpDaConversa(std::move(id));
    };
    Permissoes::instance().aoPerguntar = [this](Capacidade c, std::string pedido) -> base::Tarefa<bool> {
      if (c == Capacidade::mcp) perguntas.push_back(pedido);
      co_return true;
    };
  }
  void TearDown() override {
    Permissoes::instance().aoPerguntar = {};
    Ferramentas::instance().vizinhos = {};
    Mcp::instance().escopoDaConversa = nullptr;
    teste::limparVizinhos();
    teste::TurnosTeste::TearDown();
  }

  std::shared_ptr<fakes::CanalMcpFalso> alfa = std::make_shared<fakes::CanalMcpFalso>();
  std::shared_ptr<fakes::CanalMcpFalso> beta = std::make_shared<fakes::CanalMcpFalso>();
  std::vector<std::string> perguntas;
};

TEST_F(TurnoComMcp, EachWireFormatCallsTheChosenServerAndCarriesTheResultBack) {
  using Rodada = fakes::RoteiroDaResposta (*)(const std::vector<teste::ChamadaDoModelo>&);
  struct Formato {
    ProviderKind kind;
    std::string base, caminho, modelo;
    Rodada rodada;
    fakes::RoteiroDaResposta (*final)();
  };
  const std::vector<Formato> formatos = {
      {ProviderKind::openai, "/v1", "/v1/chat/completions", "m1", teste::rodadaOpenAi, teste::finalOpenAi},
      {ProviderKind::anthropic, "/v1/", "/v1/messages", "claude-x", teste::rodadaAnthropic, teste::finalAnthropic},
      {ProviderKind::gemini, "/v1beta/", "/v1beta/models/gemini-x:streamGenerateContent", "gemini-x",
       teste::rodadaGemini, teste::finalGemini},
  };
  for (const auto& f : formatos) {
    const std::string nome = "mcp-" + std::to_string(static_cast<int>(f.kind));
    ProviderProfile p(nome);
    p.kind = f.kind;
    p.baseUrl = provedor.endereco() + f.base;
    p.model = f.modelo;
    provedoresEMotores(*estado).providers.push_back(p);
    base::rodar(store->writeKey(p.id(), "chave"));
    auto c = abrir();
    nucleo(*estado).current->providerId = p.id();
    base::rodar(db->upsertConversation(*nucleo(*estado).current));
    ASSERT_EQ(base::rodar(motorDeTurnos(*estado).alternarMcpNaConversa("alfa", true)), std::nullopt);
    perguntas.clear();
    alfa->pedidos.clear();
    provedor.esquecerPedidos();
    provedor.responderEmSequencia(
        "POST", f.caminho,
        {f.rodada({{"t1", "mcp__alfa__echo", {{"message", "oi"}}}, {"t2", "mcp__beta__echo", {{"message", "fora"}}}}),
         f.final()});

    ASSERT_EQ(base::rodar(motorDeTurnos(*estado).send("Repita oi pelo MCP", {})), ResultadoEnvio::enviado) << nome;
    ASSERT_TRUE(teste::esperarAte([&] { return provedor.pedidos().size() == 2 && !ocupada(c.id()); })) << nome;

    const auto& primeiro = provedor.pedidos()[0].corpo;
    EXPECT_NE(primeiro.find("mcp__alfa__echo"), std::string::npos) << nome;
    EXPECT_NE(primeiro.find("[Servidor MCP: Alfa] Echoes back the input"), std::string::npos) << nome;
    EXPECT_EQ(primeiro.find("mcp__beta__echo"), std::string::npos) << nome << ": not chosen, not offered";
    EXPECT_NE(primeiro.find("Servidores MCP: esta conversa está ligada a \\\"Alfa\\\" (ferramentas mcp__alfa__*)."),
              std::string::npos)
        << nome;

    const auto& segundo = provedor.pedidos()[1].corpo;
    EXPECT_NE(segundo.find("Echo: oi"), std::string::npos) << nome;
    EXPECT_NE(segundo.find("O servidor MCP Beta não está ligado nesta conversa; nada foi executado."),
              std::string::npos)
        << nome;
    ASSERT_EQ(alfa->quantos("tools/call"), 1) << nome;
    EXPECT_EQ(alfa->pedidos.back().params.dump(), R"({"name":"echo","arguments":{"message":"oi"}})") << nome;
    EXPECT_EQ(beta->quantos("tools/call"), 0) << nome;
    EXPECT_EQ(perguntas, std::vector<std::string>{"Alfa: echo {\"message\":\"oi\"}"}) << nome;
    // The turn pinned the server it ran with.
    EXPECT_EQ(store->mcpsCravados()[c.id()], std::vector<std::string>{"alfa"}) << nome;
  }
}

TEST_F(TurnoComMcp, TheExecutorLabelsTheCallAndReportsARefusal) {
  auto c = abrir();
  base::rodar(motorDeTurnos(*estado).alternarMcpNaConversa("alfa", true));
  ChamadaDeFerramenta chamada;
  chamada.conversaId = c.id();
  auto acao = base::rodar(Ferramentas::instance().executar(
      "mcp__alfa__echo", ValorJson(ordered_json{{"message", "oi"}}), chamada));
  EXPECT_TRUE(acao.ok);
  EXPECT_EQ(acao.rotulo, "Usou echo");
  EXPECT_EQ(acao.texto, "Echo: oi");

  Permissoes::instance().aoPerguntar = [](Capacidade, std::string) -> base::Tarefa<bool> { co_return false; };
  acao = base::rodar(Ferramentas::instance().executar("mcp__alfa__echo", ValorJson(ordered_json{{"message", "oi"}}),
                                                      chamada));
  EXPECT_FALSE(acao.ok);
  EXPECT_EQ(acao.texto, "Sem permissão para a ferramenta MCP echo: recusado.");
  EXPECT_EQ(alfa->quantos("tools/call"), 1);
}

// The same turn against the reference server, started over stdio.
TEST_F(TurnoComMcp, TheReferenceServerAnswersTheModelsCall) {
  const std::string programa = std::string(ZEREZI_MCP_DOS_TESTES) + "/mcp-server-everything";
  if (!std::filesystem::exists(programa)) GTEST_SKIP() << "scripts/install-mcp-test.sh installed no reference server";
  auto& mcp = Mcp::instance();
  ServidorMcp real;
  real.nome = "Real";
  real.slugFixo = "real";
  real.comando = "'" + programa + "' stdio";
  ASSERT_EQ(base::rodar(mcp.adicionar(real, /*aguardarConexao=*/true)), std::nullopt);
  ASSERT_EQ(mcp.estadoDe(*mcp.porSlug("real")), EstadoMcp::pronto) << mcp.erroDe(*mcp.porSlug("real"));

  ProviderProfile p("mcp-real");
  p.kind = ProviderKind::openai;
  p.baseUrl = provedor.endereco() + "/v1";
  p.model = "m1";
  provedoresEMotores(*estado).providers.push_back(p);
  base::rodar(store->writeKey(p.id(), "chave"));
  auto c = abrir();
  nucleo(*estado).current->providerId = p.id();
  base::rodar(db->upsertConversation(*nucleo(*estado).current));
  ASSERT_EQ(base::rodar(motorDeTurnos(*estado).alternarMcpNaConversa("real", true)), std::nullopt);
  provedor.responderEmSequencia("POST", "/v1/chat/completions",
                                {teste::rodadaOpenAi({{"t1", "mcp__real__echo", {{"message", "oi"}}}}),
                                 teste::finalOpenAi()});
  ASSERT_EQ(base::rodar(motorDeTurnos(*estado).send("Repita oi pelo MCP", {})), ResultadoEnvio::enviado);
  ASSERT_TRUE(teste::esperarAte([&] { return provedor.pedidos().size() == 2 && !ocupada(c.id()); }));
  EXPECT_NE(provedor.pedidos()[0].corpo.find("mcp__real__echo"), std::string::npos);
  EXPECT_NE(provedor.pedidos()[1].corpo.find("Echo: oi"), std::string::npos);
  EXPECT_EQ(perguntas, std::vector<std::string>{"Real: echo {\"message\":\"oi\"}"});
  base::rodar(mcp.fecharTodos());
}

} // namespace
} // namespace zerezi
