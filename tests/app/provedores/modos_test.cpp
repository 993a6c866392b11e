#include "app/provedores/modos.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "tests/comum/estado_teste.hpp"

namespace zerezi {
namespace {

class Modos : public teste::EstadoTeste {
protected:
  void contaComZu(bool zu) {
    ZuAccount conta;
    conta.id = "u1";
    conta.zuMode = zu;
    estado->conta = conta;
  }
  Conversation abrir(const std::string& projeto = "") {
    auto c = gravarConversa("t", 10, projeto);
    estado->current = c;
    return c;
  }
  void comMensagem() { estado->messages.push_back(Message("m1", estado->current->id(), "user", {}, 1, 1)); }
  void escolhaDaTelaLimpa() { base::rodar(store->setMcpsPorConversa({{"", {"srv"}}, {"outra", {"srv"}}})); }
};

TEST_F(Modos, ZuReadsTheOpenConversationElseTheDefault) {
  EXPECT_FALSE(estado->zu());
  base::rodar(store->setDefaultZu(true));
  EXPECT_TRUE(estado->zu());
  abrir();
  EXPECT_FALSE(estado->zu());
  estado->current->zu = true;
  EXPECT_TRUE(estado->zu());

  EXPECT_FALSE(estado->podeZu());
  contaComZu(false);
  EXPECT_FALSE(estado->podeZu());
  contaComZu(true);
  EXPECT_TRUE(estado->podeZu());
}

TEST_F(Modos, SetZuOnTheBlankChatStoresTheDefaultAndDropsItsMcpChoice) {
  escolhaDaTelaLimpa();
  base::rodar(estado->setZu()); // no account: nothing
  EXPECT_FALSE(store->defaultZu());
  EXPECT_EQ(store->mcpsPorConversa().count(""), 1u);

  contaComZu(true);
  base::rodar(estado->setZu());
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
    estado->messages.clear();
    estado->current->zu = c.jaZu;
    if (c.comMensagens) comMensagem();
    base::rodar(store->setMcpsPorConversa({{estado->current->id(), {"srv"}}}));

    base::rodar(estado->setZu());
    EXPECT_EQ(estado->current->zu, c.entra) << c.nome;
    EXPECT_EQ(store->mcpsPorConversa().empty(), c.entra) << c.nome;
  }
  EXPECT_FALSE(store->defaultZu());
}

TEST_F(Modos, WebModeRules) {
  base::rodar(estado->setWebMode("sempre"));
  EXPECT_EQ(store->defaultWebMode(), "auto");
  EXPECT_TRUE(estado->web());

  base::rodar(estado->setWeb());
  EXPECT_EQ(store->defaultWebMode(), "off");
  EXPECT_FALSE(estado->web());

  base::rodar(store->setDefaultZu(true));
  base::rodar(estado->setWebMode("on")); // not allowed in ZU mode: not even the default changes
  EXPECT_EQ(store->defaultWebMode(), "off");
  base::rodar(store->setDefaultZu(false));
  base::rodar(estado->setWebMode("on"));
  EXPECT_EQ(store->defaultWebMode(), "on");
  EXPECT_TRUE(estado->web());

  abrir();
  estado->current->webMode = "ON";
  EXPECT_EQ(estado->modoPesquisaDe(), "on");
  estado->current->webMode = "talvez";
  EXPECT_EQ(estado->modoPesquisaDe(), "auto");
  estado->current->zu = true;
  EXPECT_EQ(estado->modoPesquisaDe(), "off");
  EXPECT_FALSE(estado->webPermitidaEm());
}

TEST_F(Modos, ThinkingIsStoredUnchangedAsTheDefault) {
  int avisos = 0;
  estado->adicionarOuvinte([&] { ++avisos; });
  base::rodar(estado->setThinking("xhigh"));
  EXPECT_EQ(store->defaultThinking(), "xhigh");
  EXPECT_EQ(avisos, 1);
}

TEST_F(Modos, WhenTheChatPageAsksForAMode) {
  EXPECT_TRUE(estado->precisaEscolherModo());
  estado->escolherSoConversar();
  EXPECT_FALSE(estado->precisaEscolherModo());
  estado->mcpsEscolhidos.clear();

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
    estado->messages.clear();
    c.ajustar(*estado->current);
    if (c.comMensagens) comMensagem();
    EXPECT_EQ(estado->precisaEscolherModo(), c.pergunta) << c.nome;
  }
  abrir();
  estado->messages.clear();
  estado->escolherSoConversar();
  EXPECT_FALSE(estado->precisaEscolherModo());

  estado->current.reset();
  estado->messages.push_back(Message("m", "", "user", {}, 1, 1));
  EXPECT_FALSE(estado->precisaEscolherModo());
}

TEST_F(Modos, ChoosingCodeWritesTheFlagOfTheOpenConversation) {
  auto c = abrir();
  base::rodar(estado->escolherCodar());
  EXPECT_TRUE(estado->current->codigo);
  EXPECT_TRUE(base::rodar(db->getConversation(c.id()))->codigo);

  estado->current.reset();
  base::rodar(estado->escolherCodar());
  ASSERT_TRUE(estado->current);
  EXPECT_TRUE(base::rodar(db->getConversation(estado->current->id()))->codigo);
}

TEST_F(Modos, ThemeIsStoredByName) {
  for (auto modo : {ModoDoTema::dark, ModoDoTema::light, ModoDoTema::system}) {
    base::rodar(estado->setTheme(modo));
    EXPECT_EQ(estado->themeMode, modo);
  }
  reabrir();
  EXPECT_EQ(store->themeMode(), ModoDoTema::system);
  EXPECT_EQ(store->preferencias().texto("theme"), "system");
}

} // namespace
} // namespace zerezi
