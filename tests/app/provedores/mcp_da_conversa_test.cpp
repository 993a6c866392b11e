#include "app/estado/familias/motor_de_turnos.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/estado/familias/modos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "tests/comum/estado_teste.hpp"

namespace zerezi {
namespace {

using nlohmann::json;
using Escolhas = std::map<std::string, std::vector<std::string>>;

class McpDaConversa : public teste::EstadoTeste {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    const json servidores = json::array({
        {{"nome", "Alfa"}, {"slug", "alfa"}, {"ligado", true}},
        {{"nome", "Beta"}, {"slug", "beta"}, {"ligado", true}},
        {{"nome", "Gama"}, {"slug", "gama"}, {"ligado", true}},
        {{"nome", "Só"}, {"slug", "so"}, {"ligado", true}, {"exclusivo", true}},
        {{"nome", "Desligado"}, {"slug", "desligado"}, {"ligado", false}},
        {{"nome", "Sem Projeto"}, {"slug", "semprojeto"}, {"ligado", true}, {"permite_projeto_local", false}},
    });
    base::rodar(store->setServidoresMcp(servidores.dump()));
  }
  std::optional<std::string> ligar(const std::string& slug, bool on = true) {
    return base::rodar(motorDeTurnos(*estado).alternarMcpNaConversa(slug, on));
  }
  Conversation abrir(const std::string& projeto = "") {
    auto c = gravarConversa("t", 10, projeto);
    nucleo(*estado).current = c;
    return c;
  }
};

TEST_F(McpDaConversa, ChoosingAServerThatIsOffIsRefusedButTheChoiceIsRecorded) {
  EXPECT_EQ(base::rodar(modosDaConversa(*estado).escolherMcp("desligado")),
            "Ative este servidor MCP em Habilidades antes de usá-lo.");
  EXPECT_EQ(modosDaConversa(*estado).mcpsEscolhidos.count(""), 1u);
  EXPECT_FALSE(modosDaConversa(*estado).precisaEscolherModo());
  EXPECT_TRUE(store->mcpsPorConversa().empty());

  EXPECT_EQ(base::rodar(modosDaConversa(*estado).escolherMcp("alfa")), std::nullopt);
  EXPECT_EQ(store->mcpsPorConversa(), (Escolhas{{"", {"alfa"}}}));
  EXPECT_FALSE(modosDaConversa(*estado).web()); // a server is active in the blank chat
}

TEST_F(McpDaConversa, AnExclusiveServerStandsAlone) {
  abrir();
  const std::string id = nucleo(*estado).current->id();
  ligar("beta");
  ligar("alfa");
  EXPECT_EQ(store->mcpsPorConversa()[id], (std::vector<std::string>{"alfa", "beta"}));
  ligar("so");
  EXPECT_EQ(store->mcpsPorConversa()[id], (std::vector<std::string>{"so"}));
  EXPECT_EQ(motorDeTurnos(*estado).mcpsOferecidosEm(), (std::set<std::string>{"so"}));
  ligar("gama");
  EXPECT_EQ(store->mcpsPorConversa()[id], (std::vector<std::string>{"gama"}));
  EXPECT_EQ(motorDeTurnos(*estado).mcpsOferecidosEm(), (std::set<std::string>{"gama", "zerezi_casa"}));
  ligar("gama", false);
  EXPECT_EQ(store->mcpsPorConversa().count(id), 0u);
}

TEST_F(McpDaConversa, PinnedServersKeepTheConversation) {
  abrir();
  const std::string id = nucleo(*estado).current->id();
  base::rodar(store->setMcpsPorConversa({{id, {"alfa", "beta"}}}));
  base::rodar(store->setMcpsCravados({{id, {"alfa", "beta"}}}));
  base::rodar(store->setCategoriasMcp({{"beta", "utilidade"}, {"gama", "utilidade"}}));

  EXPECT_EQ(ligar("beta", false), "Este MCP ficou fixo nesta conversa. Para usar outro, abra uma nova conversa.");
  EXPECT_EQ(ligar("so"), "Este MCP ficou fixo nesta conversa. Para usar outro, abra uma nova conversa.");
  EXPECT_EQ(ligar("semprojeto"), "Esta conversa está ligada a Alfa. Para usar outro MCP, abra uma nova conversa.");
  EXPECT_EQ(store->mcpsPorConversa()[id], (std::vector<std::string>{"alfa", "beta"}));
  EXPECT_EQ(ligar("gama"), std::nullopt); // a utility server may join
  EXPECT_EQ(store->mcpsPorConversa()[id], (std::vector<std::string>{"alfa", "beta", "gama"}));

  // A legacy conversation is never pinned.
  base::rodar(store->setMcpConversasLegadas({id}));
  EXPECT_TRUE(motorDeTurnos(*estado).mcpsCravadosDe().empty());
  EXPECT_EQ(ligar("beta", false), std::nullopt);
}

TEST_F(McpDaConversa, ZuModeAndThePlaceRefuseServers) {
  abrir("proj");
  EXPECT_EQ(motorDeTurnos(*estado).contextoMcpDe(), ContextoMcp::projetoLocal);
  EXPECT_EQ(ligar("semprojeto"),
            "Este MCP não pode ser usado junto de projeto local. Altere a compatibilidade dele em Habilidades.");
  nucleo(*estado).current->zu = true;
  EXPECT_EQ(ligar("alfa"), "A ZU usa somente as ferramentas próprias dela. Abra um chat novo para usar MCP externo.");
  EXPECT_TRUE(store->mcpsPorConversa().empty());
  EXPECT_TRUE(motorDeTurnos(*estado).mcpsOferecidosEm().empty());
}

TEST_F(McpDaConversa, SwitchingOnTurnsWebSearchOffInThatConversation) {
  auto c = gravarConversa("t", 10);
  c.web = true;
  c.webMode = "on";
  base::rodar(db->upsertConversation(c));
  nucleo(*estado).current = c;
  ASSERT_TRUE(modosDaConversa(*estado).web());

  EXPECT_EQ(ligar("alfa"), std::nullopt);
  EXPECT_EQ(nucleo(*estado).current->webMode, "off");
  auto lida = base::rodar(db->getConversation(c.id()));
  EXPECT_FALSE(lida->web);
  EXPECT_EQ(lida->webMode, "off");
}

TEST_F(McpDaConversa, ScopeAndTheBlankChatsChoice) {
  EXPECT_EQ(base::rodar(motorDeTurnos(*estado).escopoMcpDaConversa("")), std::nullopt);
  EXPECT_EQ(base::rodar(motorDeTurnos(*estado).escopoMcpDaConversa("nao-existe")), std::nullopt);
  auto c = gravarConversa("t", 10);
  base::rodar(store->setMcpsPorConversa({{"", {"alfa", "sumiu"}}, {c.id(), {"beta"}}}));
  EXPECT_EQ(motorDeTurnos(*estado).mcpsSelecionadosDe(),
            (std::vector<std::string>{"alfa"})); // only servers still there
  EXPECT_EQ(base::rodar(motorDeTurnos(*estado).escopoMcpDaConversa(c.id())),
            (std::set<std::string>{"beta", "zerezi_casa"}));

  base::rodar(motorDeTurnos(*estado)._adotarMcpsDaTelaLimpa(c.id()));
  EXPECT_EQ(store->mcpsPorConversa(), (Escolhas{{c.id(), {"alfa", "sumiu"}}}));
  base::rodar(motorDeTurnos(*estado)._adotarMcpsDaTelaLimpa(c.id())); // nothing for the blank chat: the entry goes
  EXPECT_TRUE(store->mcpsPorConversa().empty());
}

} // namespace
} // namespace zerezi
