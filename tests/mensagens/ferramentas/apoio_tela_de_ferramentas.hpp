#pragma once
// The inbox tools on screen: start-up's permission question and the tools'
// wiring over the fake provider and inbox, with the authorisation dialog's
// answers as a person gives them.
#include <string>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/estado/app_state.hpp"
#include "app/janela/navegador.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "inicio/arranque_privado.hpp"
#include "tests/comum/navegador_de_teste.hpp"
#include "tests/mensagens/ferramentas/apoio_ferramentas_de_mensagens.hpp"

namespace teste {

inline GtkWidget* telaAchar(GtkWidget* w, const char* nome) {
  if (g_strcmp0(gtk_widget_get_name(w), nome) == 0) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* achado = nullptr;
  for (GList* l = filhos; l && !achado; l = l->next) achado = telaAchar(GTK_WIDGET(l->data), nome);
  g_list_free(filhos);
  return achado;
}

// Every label's text under the widget, one after another.
inline void telaTextos(GtkWidget* w, std::string& r) {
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

inline GtkWidget* telaDialogo() {
  GtkWidget* achado = nullptr;
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l; l = l->next)
    if (gtk_widget_get_visible(GTK_WIDGET(l->data)) &&
        g_strcmp0(gtk_widget_get_name(GTK_WIDGET(l->data)), "dialogo_autorizacao") == 0)
      achado = GTK_WIDGET(l->data);
  g_list_free(tops);
  return achado;
}

class FerramentasNaTela : public FerramentasDeMensagensTeste {
protected:
  FerramentasNaTela() { daInstancia = true; }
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
    ASSERT_TRUE(esperarAte([&] { return (d = telaDialogo()) != nullptr; })) << trecho;
    std::string textos;
    telaTextos(d, textos);
    EXPECT_NE(textos.find(trecho), std::string::npos) << textos;
    GtkWidget* b = telaAchar(d, botao);
    ASSERT_NE(b, nullptr) << botao;
    gtk_button_clicked(GTK_BUTTON(b));
    ASSERT_TRUE(esperarAte([&] { return telaDialogo() != d; }));
  }

  NavegadorDeTeste nav;
};

} // namespace teste
