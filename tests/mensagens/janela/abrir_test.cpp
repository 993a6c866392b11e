#include <gtest/gtest.h>

#include "app/desktop/janelas_flutuantes.hpp"
#include "app/estado/nucleo/processo.hpp"
#include "mensagens/janela/abrir_janela_mensagens.hpp"

using namespace zerezi;

TEST(AbrirJanelaMensagens, RefusesBeforeStartingAnything) {
  int relays = 0;
  usarRelayDaJanelaMensagens([&](std::function<bool()>, AparenciaJanelaConversa, ControleConversaLocal&)
                                 -> base::Tarefa<LigacaoDaJanelaMensagens> {
    ++relays;
    throw std::runtime_error("not expected");
    co_return LigacaoDaJanelaMensagens{};
  });
  // A child window never opens another one.
  processo::definirJanelaSecundaria(true);
  EXPECT_EQ(base::rodar(abrirJanelaMensagens(nullptr, "whatsapp:1", "c1")), ResultadoJanelaFlutuante::indisponivel);
  processo::definirJanelaSecundaria(false);
  // No connected account of that id, no conversation, no asking screen.
  EXPECT_EQ(base::rodar(abrirJanelaMensagens(nullptr, "whatsapp:nenhuma", "c1")), ResultadoJanelaFlutuante::falhou);
  EXPECT_EQ(base::rodar(abrirJanelaMensagens(nullptr, "whatsapp:1", "")), ResultadoJanelaFlutuante::falhou);
  EXPECT_EQ(relays, 0);
  EXPECT_EQ(JanelasFlutuantes::instance().quantas(), 0u);
}

TEST(AbrirJanelaMensagens, TheWindowKeyNamesAccountAndConversation) {
  EXPECT_EQ(chaveDaJanelaMensagens("u1", "whatsapp:1", "c\"1"), R"(["u1","whatsapp:1","c\"1"])");
}
