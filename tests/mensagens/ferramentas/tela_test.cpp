// The inbox tools as start-up wires them, on screen: an ordinary chat asks
// who wrote today, the model reads the day, drafts, then sends; the person
// answers the authorisation dialogs and the text reaches the service once.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/estado/app_state.hpp"
#include "app/janela/navegador.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "inicio/arranque_privado.hpp"
#include "tests/app/turnos/rodadas_do_modelo.hpp"
#include "tests/comum/navegador_de_teste.hpp"
#include "tests/mensagens/ferramentas/apoio_ferramentas_de_mensagens.hpp"

namespace {

using nlohmann::json;
using teste::kAgora;
using teste::kMeiaNoite;
using teste::kZap;

GtkWidget* telaAchar(GtkWidget* w, const char* nome) {
  if (g_strcmp0(gtk_widget_get_name(w), nome) == 0) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* achado = nullptr;
  for (GList* l = filhos; l && !achado; l = l->next) achado = telaAchar(GTK_WIDGET(l->data), nome);
  g_list_free(filhos);
  return achado;
}

// Every label's text under the widget, one after another.
void telaTextos(GtkWidget* w, std::string& r) {
  if (GTK_IS_LABEL(w)) r += std::string(gtk_label_get_text(GTK_LABEL(w))) + "\n";
  if (GTK_IS_TEXT_VIEW(w)) {
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w));
    GtkTextIter a, z;
    gtk_text_buffer_get_bounds(b, &a, &z);
    gchar* t = gtk_text_buffer_get_text(b, &a, &z, FALSE);
    r += std::string(t) + "\n";
    g_free(t);
  }
  if (!GTK_IS_CONTAINER(w)) return;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  for (GList* l = filhos; l; l = l->next) telaTextos(GTK_WIDGET(l->data), r);
  g_list_free(filhos);
}

GtkWidget* telaDialogo() {
  GtkWidget* achado = nullptr;
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l; l = l->next)
    if (gtk_widget_get_visible(GTK_WIDGET(l->data)) &&
        g_strcmp0(gtk_widget_get_name(GTK_WIDGET(l->data)), "dialogo_autorizacao") == 0)
      achado = GTK_WIDGET(l->data);
  g_list_free(tops);
  return achado;
}

class CaixaNaTela : public teste::FerramentasDeMensagensTeste {
protected:
  CaixaNaTela() { daInstancia = true; }
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    FerramentasDeMensagensTeste::SetUp();
    zerezi::Navegador::definirRaiz(&nav);
    // From here on nothing is installed by hand: the question and the tools are start-up's.
    zerezi::arranque::prepararPermissoes(*estado);
    conversa(kZap, "5511999990001", "Ana Souza", kAgora - 60);
    mensagem(kZap, "5511999990001", "a1", kMeiaNoite + 9 * 3600, "Meu pedido já saiu?");
  }
  void TearDown() override {
    auto& p = zerezi::Permissoes::instance();
    p.aoPerguntar = {};
    p.aoAprovarEdicao = {};
    zerezi::Ferramentas::instance().vizinhos = {};
    zerezi::ZonaDoCatalogo::capacidadePermitida = nullptr;
    zerezi::ZonaDoCatalogo::modoPlanoAtivo = nullptr;
    zerezi::Navegador::definirRaiz(nullptr);
    FerramentasDeMensagensTeste::TearDown();
  }

  // Waits for the dialog, checks it carries `trecho`, and presses the button.
  void responderNoDialogo(const std::string& trecho, const char* botao) {
    GtkWidget* d = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (d = telaDialogo()) != nullptr; })) << trecho;
    std::string textos;
    telaTextos(d, textos);
    EXPECT_NE(textos.find(trecho), std::string::npos) << textos;
    GtkWidget* b = telaAchar(d, botao);
    ASSERT_NE(b, nullptr) << botao;
    gtk_button_clicked(GTK_BUTTON(b));
    ASSERT_TRUE(teste::esperarAte([&] { return telaDialogo() != d; }));
  }

  teste::NavegadorDeTeste nav;
};

TEST_F(CaixaNaTela, AChatReadsTheDayDraftsAndSendsOnceThePersonConfirms) {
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

TEST_F(CaixaNaTela, ASendRefusedInTheDialogLeavesNothing) {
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
