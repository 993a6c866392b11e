// The inbox tools as start-up wires them, on screen: an ordinary chat asks
// who wrote today, the model reads the day, drafts, then sends; the person
// answers the authorisation dialogs and the text reaches the service once.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "tests/app/turnos/rodadas_do_modelo.hpp"
#include "tests/mensagens/ferramentas/apoio_tela_de_ferramentas.hpp"

namespace {

using nlohmann::json;
using teste::kAgora;
using teste::kMeiaNoite;
using teste::kZap;
using teste::FerramentasNaTela;

TEST_F(FerramentasNaTela, AChatReadsTheDayDraftsAndSendsOnceThePersonConfirms) {
  provedor.responderEmSequencia(
      "POST", "/v1/chat/completions",
      {teste::rodadaOpenAi({{"c1", "mensagens_do_dia", json::object()}}),
       teste::rodadaOpenAi({{"c2", "mensagens_rascunhar", {{"conversa", "Ana"}, {"texto", "Saiu hoje cedo!"}}}}),
       teste::rodadaOpenAi({{"c3", "mensagens_enviar", {{"conversa", "Ana"}, {"texto", "Saiu hoje cedo!"}}}}),
       teste::finalOpenAiCom("A Ana perguntou do pedido; respondi que saiu hoje.")});
  auto c = abrir();
  base::rodar(estado->send("quem me mandou mensagem hoje?", {}, {.aguardarConclusao = false}));

  // The day's read asks first (the inbox is on "ask"), then the send shows its preview.
  responderNoDialogo("mensagens do dia", "executar_autorizacao");
  responderNoDialogo("Enviar pelo WhatsApp (Loja) para Ana Souza (+5511999990001):\n\nSaiu hoje cedo!",
                     "executar_autorizacao");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(c.id()).size() == 2 && !ocupada(c.id()); }));
  const auto r = linhas(c.id()).back();
  EXPECT_EQ(r.status, "completed") << r.error.value_or("");
  EXPECT_EQ(r.text(), "A Ana perguntou do pedido; respondi que saiu hoje.");

  const auto corpos = envios();
  ASSERT_EQ(corpos.size(), 1u);
  EXPECT_EQ(corpos[0]["texto"], "Saiu hoje cedo!");
  EXPECT_EQ(corpos[0]["pela_ia"], true);
  EXPECT_EQ(base::rodar(banco()->conversa(kZap, "5511999990001"))->rascunho, "Saiu hoje cedo!");
  const auto& pedidos = provedor.pedidos();
  ASSERT_EQ(pedidos.size(), 4u);
  EXPECT_NE(pedidos[1].corpo.find("01/01 09:00 Ana Souza: Meu pedido"), std::string::npos);
  EXPECT_NE(pedidos[3].corpo.find("Enviada para Ana Souza ("), std::string::npos);
}

TEST_F(FerramentasNaTela, ASendRefusedInTheDialogLeavesNothing) {
  base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::mensagens, zerezi::Permissao::permitir));
  provedor.responderEmSequencia(
      "POST", "/v1/chat/completions",
      {teste::rodadaOpenAi({{"c1", "mensagens_enviar", {{"conversa", "Ana"}, {"texto", "Saiu hoje cedo!"}}}}),
       teste::finalOpenAiCom("Não enviei.")});
  auto c = abrir();
  base::rodar(estado->send("manda para a Ana que saiu", {}, {.aguardarConclusao = false}));
  // Allowed or not, a send is asked every time.
  responderNoDialogo("Confirme esta ação sensível", "recusar_autorizacao");
  ASSERT_TRUE(teste::esperarAte([&] { return linhas(c.id()).size() == 2 && !ocupada(c.id()); }));
  EXPECT_TRUE(envios().empty());
  ASSERT_EQ(provedor.pedidos().size(), 2u);
  EXPECT_NE(provedor.pedidos()[1].corpo.find("o confirmou. Nada foi enviado."), std::string::npos);
}

} // namespace
