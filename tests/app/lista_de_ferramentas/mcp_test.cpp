#include <gtest/gtest.h>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/terminal/terminal.hpp"
#include "data/banco/sqlite.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "tests/app/lista_de_ferramentas/apoio_lista.hpp"

namespace zerezi {
namespace {

using nlohmann::json;
using Escolhas = std::map<std::string, std::vector<std::string>>;

const char* const kFixo = "Este MCP ficou fixo nesta conversa. Para usar outro, abra uma nova conversa.";

class McpDaConversa : public teste::EstadoTeste {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    teste::limparVizinhos();
    teste::guardarServidores(
        *store, json::array({
                    {{"nome", "Alfa"}, {"slug", "alfa"}, {"ligado", true}},
                    {{"nome", "Beta"}, {"slug", "beta"}, {"ligado", true}},
                    {{"nome", "Gama"}, {"slug", "gama"}, {"ligado", true}},
                    {{"nome", "Só"}, {"slug", "so"}, {"ligado", true}, {"exclusivo", true}},
                    {{"nome", "Remoto"}, {"slug", "remoto"}, {"ligado", true}, {"permite_projeto_remoto", true}},
                    {{"nome", "De Outro"}, {"slug", "outro"}, {"ligado", true}, {"referencia_local", true}},
                }));
    nucleo(*estado).current = gravarConversa("t", 10);
    id = nucleo(*estado).current->id();
  }
  void TearDown() override {
    base::rodar(Terminais::instance().descartar(id));
    teste::limparVizinhos();
    teste::EstadoTeste::TearDown();
  }
  std::optional<std::string> ligar(const std::string& slug, bool on = true) {
    return base::rodar(motorDeTurnos(*estado).alternarMcpNaConversa(slug, on));
  }
  std::string id;
};

TEST_F(McpDaConversa, ATurnPinsItsServersAndThePinRefusesChanges) {
  base::rodar(store->setCategoriasMcp({{"gama", "utilidade"}}));
  ASSERT_EQ(ligar("alfa"), std::nullopt);
  ASSERT_EQ(ligar("beta"), std::nullopt);
  EXPECT_FALSE(motorDeTurnos(*estado).mcpCravadoNaConversa());
  EXPECT_EQ(motorDeTurnos(*estado).mcpSistemaFixoDe(), std::nullopt);

  base::rodar(motorDeTurnos(*estado)._cravarMcpsDe(*nucleo(*estado).current));
  EXPECT_EQ(store->mcpsCravados(), (Escolhas{{id, {"alfa", "beta"}}}));
  EXPECT_TRUE(motorDeTurnos(*estado).mcpCravadoNaConversa());
  ASSERT_TRUE(motorDeTurnos(*estado).mcpSistemaFixoDe());
  EXPECT_EQ(motorDeTurnos(*estado).mcpSistemaFixoDe()->nome, "Alfa");

  EXPECT_EQ(ligar("beta", false), kFixo);
  EXPECT_EQ(ligar("so"), kFixo) << "an exclusive server would push the pinned ones out";
  EXPECT_EQ(ligar("remoto"), "Esta conversa está ligada a Alfa. Para usar outro MCP, abra uma nova conversa.");
  EXPECT_EQ(store->mcpsPorConversa()[id], (std::vector<std::string>{"alfa", "beta"}));
  EXPECT_EQ(ligar("gama"), std::nullopt) << "a utility server may join";
  EXPECT_EQ(store->mcpsPorConversa()[id], (std::vector<std::string>{"alfa", "beta", "gama"}));

  // The pin only grows.
  base::rodar(motorDeTurnos(*estado)._cravarMcpsDe(*nucleo(*estado).current));
  EXPECT_EQ(store->mcpsCravados(), (Escolhas{{id, {"alfa", "beta", "gama"}}}));

  // A system server joins when every pinned server is a utility.
  base::rodar(store->setCategoriasMcp({{"alfa", "utilidade"}, {"beta", "utilidade"}, {"gama", "utilidade"}}));
  EXPECT_EQ(ligar("remoto"), std::nullopt);
}

TEST_F(McpDaConversa, LegacyAndZuConversationsAreNeverPinned) {
  ligar("alfa");
  base::rodar(store->setMcpConversasLegadas({id}));
  base::rodar(motorDeTurnos(*estado)._cravarMcpsDe(*nucleo(*estado).current));
  EXPECT_TRUE(store->mcpsCravados().empty());
  EXPECT_EQ(ligar("alfa", false), std::nullopt);

  base::rodar(store->setMcpConversasLegadas({}));
  ligar("alfa");
  nucleo(*estado).current->zu = true;
  base::rodar(motorDeTurnos(*estado)._cravarMcpsDe(*nucleo(*estado).current));
  EXPECT_TRUE(store->mcpsCravados().empty());
  EXPECT_TRUE(motorDeTurnos(*estado).mcpsAtivosDe().empty());
}

TEST_F(McpDaConversa, APlaceOverSshAndAServerOfAnotherComputer) {
  // A terminal over SSH puts the conversation on that server.
  Terminais::instance().de(id).servidor = Servidor{"srv", "host.exemplo", 22, "ana", std::nullopt};
  EXPECT_EQ(motorDeTurnos(*estado).contextoMcpDe(), ContextoMcp::projetoRemoto);
  base::rodar(store->setMcpsPorConversa({{id, {"alfa", "remoto"}}}));
  EXPECT_EQ(motorDeTurnos(*estado).mcpsSelecionadosDe(), (std::vector<std::string>{"alfa", "remoto"}));
  EXPECT_EQ(motorDeTurnos(*estado).mcpsAtivosDe(), (std::vector<std::string>{"remoto"})) << "chosen but not active";
  EXPECT_EQ(ligar("alfa"),
            "Este MCP não pode ser usado junto de servidor remoto. Altere a compatibilidade dele em Habilidades.");

  base::rodar(Terminais::instance().descartar(id));
  EXPECT_EQ(motorDeTurnos(*estado).contextoMcpDe(), ContextoMcp::chat);
  EXPECT_EQ(ligar("outro"),
            "Este MCP foi instalado como processo em outro computador. Abra a conversa naquele computador para usá-lo.");
  base::rodar(store->setMcpsPorConversa({{id, {"outro"}}}));
  EXPECT_TRUE(motorDeTurnos(*estado).mcpsAtivosDe().empty());
}

TEST_F(McpDaConversa, TheInstructionNamesTheOfferedServers) {
  EXPECT_EQ(motorDeTurnos(*estado)._instrucaoMcpDe(*nucleo(*estado).current), "");
  ligar("alfa");
  ligar("beta");
  const std::string regra = " Cada ferramenta MCP age somente no servidor que aparece no nome dela. Resultados "
                            "anteriores de uma ferramenta mcp__<servidor>__ pertencem àquele servidor; nunca atribua a "
                            "um servidor o que veio de outro.";
  EXPECT_EQ(motorDeTurnos(*estado)._instrucaoMcpDe(*nucleo(*estado).current),
            "Servidores MCP: esta conversa está ligada a \"Alfa\" (ferramentas mcp__alfa__*), \"Beta\" (ferramentas "
            "mcp__beta__*)." +
                regra);
  base::rodar(store->setMcpsCravados({{id, {"beta"}}}));
  const std::string texto =
      motorDeTurnos(*estado)._instrucaoMcpDe(*nucleo(*estado).current, /*servidorDoRuntime=*/true);
  EXPECT_NE(texto.find("\"Alfa\" (ferramentas mcp__zerezi_alfa__*)"), std::string::npos) << texto;
  EXPECT_TRUE(texto.ends_with(" Estes servidores são fixos nesta conversa. Não existe outro servidor MCP aqui: se a "
                              "pessoa pedir para agir em outra máquina ou sistema, explique que é preciso abrir uma "
                              "nova conversa com aquele MCP."))
      << texto;
}

TEST_F(McpDaConversa, ANewChatWithAServerDropsTheBlankChatsEarlierChoice) {
  base::rodar(store->setMcpsPorConversa({{"", {"beta"}}}));
  EXPECT_EQ(base::rodar(motorDeTurnos(*estado).abrirNovaConversaComMcp("alfa")), std::nullopt);
  EXPECT_FALSE(nucleo(*estado).current) << "still the blank chat";
  EXPECT_EQ(store->mcpsPorConversa(), (Escolhas{{"", {"alfa"}}}));
  EXPECT_TRUE(motorDeTurnos(*estado).temMcpParaEscolher());
  EXPECT_EQ(motorDeTurnos(*estado).servidoresMcpExternos().size(), 6u);
}

// A conversation whose row cannot be read must not run every server.
TEST_F(McpDaConversa, AScopeThatCannotBeReadAllowsNoServer) {
  auto fora = gravarConversa("fora da lista", 20);
  ASSERT_TRUE(listaDeConversas(*estado).conversations.empty() ||
              std::none_of(listaDeConversas(*estado).conversations.begin(),
                           listaDeConversas(*estado).conversations.end(),
                           [&](const Conversation& x) { return x.id() == fora.id(); }));
  base::rodar(store->setMcpsPorConversa({{fora.id(), {"alfa"}}}));
  EXPECT_EQ(base::rodar(motorDeTurnos(*estado).escopoMcpDaConversa(fora.id())),
            (std::set<std::string>{"alfa", "zerezi_casa"}));

  auto conexao = base::rodar(db->db());
  base::rodar(conexao->executar([id = fora.id()](sqlite::Conexao& k) {
    k.executar("UPDATE conversations SET created_at = 'ilegível' WHERE id = '" + id + "'");
  }));
  EXPECT_EQ(base::rodar(motorDeTurnos(*estado).escopoMcpDaConversa(fora.id())), std::set<std::string>{});
  EXPECT_EQ(eventos("mcp_escopo_conversa_falhou").size(), 1u);
  // Nothing to look up still means no restriction.
  EXPECT_EQ(base::rodar(motorDeTurnos(*estado).escopoMcpDaConversa("nao-existe")), std::nullopt);
}

} // namespace
} // namespace zerezi
