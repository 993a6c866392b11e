#include "app/estado/familias/modos.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "sync/zu_registros.hpp"
#include "tests/comum/estado_teste.hpp"

namespace zerezi {
namespace {

class Modos : public teste::EstadoTeste {
protected:
  void contaComZu(bool zu) {
    ZuAccount conta;
    conta.id = "u1";
    conta.zuMode = zu;
    sincronizacaoDaConta(*estado).conta = conta;
  }
  Conversation abrir(const std::string& projeto = "") {
    auto c = gravarConversa("t", 10, projeto);
    nucleo(*estado).current = c;
    return c;
  }
  void comMensagem() {
    nucleo(*estado).messages.push_back(Message("m1", nucleo(*estado).current->id(), "user", {}, 1, 1));
  }
  void escolhaDaTelaLimpa() { base::rodar(store->setMcpsPorConversa({{"", {"srv"}}, {"outra", {"srv"}}})); }
};

TEST_F(Modos, ZuReadsTheOpenConversationElseTheDefault) {
  EXPECT_FALSE(modosDaConversa(*estado).zu());
  base::rodar(store->setDefaultZu(true));
  EXPECT_TRUE(modosDaConversa(*estado).zu());
  abrir();
  EXPECT_FALSE(modosDaConversa(*estado).zu());
  nucleo(*estado).current->zu = true;
  EXPECT_TRUE(modosDaConversa(*estado).zu());

  EXPECT_FALSE(modosDaConversa(*estado).podeZu());
  contaComZu(false);
  EXPECT_FALSE(modosDaConversa(*estado).podeZu());
  contaComZu(true);
  EXPECT_TRUE(modosDaConversa(*estado).podeZu());
}

TEST_F(Modos, SetZuOnTheBlankChatStoresTheDefaultAndDropsItsMcpChoice) {
  escolhaDaTelaLimpa();
  base::rodar(modosDaConversa(*estado).setZu()); // no account: nothing
  EXPECT_FALSE(store->defaultZu());
  EXPECT_EQ(store->mcpsPorConversa().count(""), 1u);

  contaComZu(true);
  base::rodar(modosDaConversa(*estado).setZu());
  EXPECT_TRUE(store->defaultZu());
  EXPECT_EQ(store->mcpsPorConversa(), (std::map<std::string, std::vector<std::string>>{{"outra", {"srv"}}}));
}

TEST_F(Modos, SetZuRefusesProjectsAndStartedChatsOutsideZu) {
  contaComZu(true);
  struct Caso {
    const char* nome;
    std::string projeto;
    bool jaZu;
    bool comMensagens;
    bool entra;
  };
  for (const auto& c : {Caso{"plain empty", "", false, false, true}, Caso{"project", "proj", false, false, false},
                        Caso{"started", "", false, true, false}, Caso{"started in zu", "", true, true, true}}) {
    abrir(c.projeto);
    nucleo(*estado).messages.clear();
    nucleo(*estado).current->zu = c.jaZu;
    if (c.comMensagens) comMensagem();
    base::rodar(store->setMcpsPorConversa({{nucleo(*estado).current->id(), {"srv"}}}));

    base::rodar(modosDaConversa(*estado).setZu());
    EXPECT_EQ(nucleo(*estado).current->zu, c.entra) << c.nome;
    EXPECT_EQ(store->mcpsPorConversa().empty(), c.entra) << c.nome;
  }
  EXPECT_FALSE(store->defaultZu());
}

TEST_F(Modos, WebModeRules) {
  base::rodar(modosDaConversa(*estado).setWebMode("sempre"));
  EXPECT_EQ(store->defaultWebMode(), "auto");
  EXPECT_TRUE(modosDaConversa(*estado).web());

  base::rodar(modosDaConversa(*estado).setWeb());
  EXPECT_EQ(store->defaultWebMode(), "off");
  EXPECT_FALSE(modosDaConversa(*estado).web());

  base::rodar(store->setDefaultZu(true));
  base::rodar(modosDaConversa(*estado).setWebMode("on")); // not allowed in ZU mode: not even the default changes
  EXPECT_EQ(store->defaultWebMode(), "off");
  base::rodar(store->setDefaultZu(false));
  base::rodar(modosDaConversa(*estado).setWebMode("on"));
  EXPECT_EQ(store->defaultWebMode(), "on");
  EXPECT_TRUE(modosDaConversa(*estado).web());

  abrir();
  nucleo(*estado).current->webMode = "ON";
  EXPECT_EQ(motorDeTurnos(*estado).modoPesquisaDe(), "on");
  nucleo(*estado).current->webMode = "talvez";
  EXPECT_EQ(motorDeTurnos(*estado).modoPesquisaDe(), "auto");
  nucleo(*estado).current->zu = true;
  EXPECT_EQ(motorDeTurnos(*estado).modoPesquisaDe(), "off");
  EXPECT_FALSE(motorDeTurnos(*estado).webPermitidaEm());
}

TEST_F(Modos, ThinkingIsStoredUnchangedAsTheDefault) {
  int avisos = 0;
  nucleo(*estado).adicionarOuvinte([&] { ++avisos; });
  base::rodar(modosDaConversa(*estado).setThinking("xhigh"));
  EXPECT_EQ(store->defaultThinking(), "xhigh");
  EXPECT_EQ(avisos, 1);
}

TEST_F(Modos, WhenTheChatPageAsksForAMode) {
  EXPECT_TRUE(modosDaConversa(*estado).precisaEscolherModo());
  modosDaConversa(*estado).escolherSoConversar();
  EXPECT_FALSE(modosDaConversa(*estado).precisaEscolherModo());
  modosDaConversa(*estado).mcpsEscolhidos.clear();

  struct Caso {
    const char* nome;
    std::function<void(Conversation&)> ajustar;
    bool comMensagens;
    bool pergunta;
  };
  const std::vector<Caso> casos = {
      {"new plain", [](Conversation&) {}, false, true},
      {"with messages", [](Conversation&) {}, true, false},
      {"code", [](Conversation& c) { c.codigo = true; }, false, false},
      {"zu", [](Conversation& c) { c.zu = true; }, false, false},
      {"project", [](Conversation& c) { c.projeto = "p"; }, false, false},
      {"companion", [](Conversation& c) { c.origem = "dazudir"; }, false, false},
  };
  for (const auto& c : casos) {
    abrir();
    nucleo(*estado).messages.clear();
    c.ajustar(*nucleo(*estado).current);
    if (c.comMensagens) comMensagem();
    EXPECT_EQ(modosDaConversa(*estado).precisaEscolherModo(), c.pergunta) << c.nome;
  }
  abrir();
  nucleo(*estado).messages.clear();
  modosDaConversa(*estado).escolherSoConversar();
  EXPECT_FALSE(modosDaConversa(*estado).precisaEscolherModo());

  nucleo(*estado).current.reset();
  nucleo(*estado).messages.push_back(Message("m", "", "user", {}, 1, 1));
  EXPECT_FALSE(modosDaConversa(*estado).precisaEscolherModo());
}

TEST_F(Modos, ChoosingCodeWritesTheFlagOfTheOpenConversation) {
  auto c = abrir();
  base::rodar(modosDaConversa(*estado).escolherCodar());
  EXPECT_TRUE(nucleo(*estado).current->codigo);
  EXPECT_TRUE(base::rodar(db->getConversation(c.id()))->codigo);

  nucleo(*estado).current.reset();
  base::rodar(modosDaConversa(*estado).escolherCodar());
  ASSERT_TRUE(nucleo(*estado).current);
  EXPECT_TRUE(base::rodar(db->getConversation(nucleo(*estado).current->id()))->codigo);
}

TEST_F(Modos, ThemeIsStoredByName) {
  for (auto modo : {ModoDoTema::dark, ModoDoTema::light, ModoDoTema::system}) {
    base::rodar(modosDaConversa(*estado).setTheme(modo));
    EXPECT_EQ(modosDaConversa(*estado).themeMode, modo);
  }
  reabrir();
  EXPECT_EQ(store->themeMode(), ModoDoTema::system);
  EXPECT_EQ(store->preferencias().texto("theme"), "system");
}

} // namespace
} // namespace zerezi
