// The discovery page: the eight features in their order, each with its way
// in, reached from the settings and translated with the interface.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "ui/descobrir/descobrir_page.hpp"

namespace {

using namespace teste;

std::vector<std::string> textos(GtkWidget* raiz, const std::string& nome) {
  std::vector<std::string> r;
  for (GtkWidget* w : todos(raiz, [&](GtkWidget* x) { return nome == gtk_widget_get_name(x); })) r.push_back(textoDe(w));
  return r;
}

std::vector<std::string> cartoes(GtkWidget* raiz) {
  std::vector<std::string> r;
  for (GtkWidget* w : todos(raiz, [](GtkWidget* x) {
         return gtk_style_context_has_class(gtk_widget_get_style_context(x), "cartao") &&
                std::string(gtk_widget_get_name(x)).rfind("descobrir-", 0) == 0;
       }))
    r.push_back(gtk_widget_get_name(w));
  return r;
}

struct PaginaDescobrir : JanelaDosAjustes {};

TEST_F(PaginaDescobrir, OitoRecursosNaOrdemComTituloDescricaoECaminho) {
  GtkWidget* p = zerezi::DescobrirPage();
  g_object_ref_sink(p);
  EXPECT_EQ(cartoes(p), (std::vector<std::string>{"descobrir-nuvem", "descobrir-comandos", "descobrir-mencao",
                                                  "descobrir-loja", "descobrir-git", "descobrir-missoes",
                                                  "descobrir-equipes", "descobrir-revisao"}));
  EXPECT_EQ(textos(p, "descobrir-titulo"),
            (std::vector<std::string>{"Rodar na nuvem da casa", "Comandos salvos", "Citar arquivo com @",
                                      "Loja de plugins", "O agente fecha no Git", "Missões longas",
                                      "Equipe de agentes", "Revisão que propõe correção"}));
  EXPECT_EQ(textos(p, "descobrir-caminho"),
            (std::vector<std::string>{"Tarefas longas → Nuvem da casa → Conectar", "Ajustes → Comandos salvos",
                                      "No próprio chat, com um projeto aberto", "Personalizar → Plugins",
                                      "Peça no chat, com um projeto aberto", "Tarefas longas", "Perfis de agentes",
                                      "GitHub Actions, no seu repositório"}));
  const auto descricoes = textos(p, "descobrir-descricao");
  ASSERT_EQ(descricoes.size(), 8u);
  EXPECT_EQ(descricoes[1],
            "A instrução que você repete todo dia vira /nome. Guardada no projeto, ela vale para o time inteiro.");
  EXPECT_EQ(textoDe(achar(p, "pagina-titulo")), "O que dá para fazer aqui");
  gtk_widget_destroy(p);
  g_object_unref(p);
}

TEST_F(PaginaDescobrir, OsAjustesAbremAPaginaComOMesmoConteudoComOuSemConta) {
  for (bool comConta : {false, true}) {
    SCOPED_TRACE(comConta);
    if (comConta) {
      adicionarProvedorDaConta("http://127.0.0.1:9");
      entrarComo("u-ana", "Ana", "ana@exemplo.com");
    }
    abrir("conta", 1200);
    clicar("ajustes-desktop-O que dá para fazer aqui");
    ASSERT_TRUE(esperarAte([&] { return visivel("descobrir_page"); }));
    EXPECT_EQ(cartoes(w("descobrir_page")).size(), 8u);
    // Inside the settings' pane the page has a heading, no back button of its own.
    EXPECT_EQ(achar(w("descobrir_page"), "pagina-voltar"), nullptr);
    fechar();
  }
}

TEST_F(PaginaDescobrir, TextosNaLinguaDaInterface) {
  NoIdioma ingles("en");
  GtkWidget* p = zerezi::DescobrirPage();
  g_object_ref_sink(p);
  const auto titulos = textos(p, "descobrir-titulo");
  ASSERT_EQ(titulos.size(), 8u);
  EXPECT_EQ(titulos.front(), "Run on the home cloud");
  EXPECT_EQ(titulos.back(), "Review that proposes a fix");
  EXPECT_EQ(textos(p, "descobrir-caminho").at(1), "Settings → Saved commands");
  EXPECT_EQ(textoDe(achar(p, "pagina-titulo")), "What you can do here");
  EXPECT_EQ(textoDe(achar(p, "descobrir-introducao")).rfind("Each of these is already in your Zerezi.", 0), 0u);
  // Pushed as a page of its own, it has a way back.
  EXPECT_NE(achar(p, "pagina-voltar"), nullptr);
  EXPECT_TRUE(controlesMalNomeados(p).empty());
  gtk_widget_destroy(p);
  g_object_unref(p);
}

// The page has no controls, yet its lower cards are reachable by keyboard.
TEST_F(PaginaDescobrir, AsTeclasDePaginaRolamOsCartoes) {
  abrir("conta", 1000);
  gtk_window_resize(GTK_WINDOW(janela), 1000, 420);
  clicar("ajustes-desktop-O que dá para fazer aqui");
  GtkWidget* rolagem = nullptr;
  ASSERT_TRUE(esperarAte([&] { return (rolagem = w("descobrir-rolagem")) && gtk_widget_get_mapped(rolagem); }));
  GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem));
  ASSERT_TRUE(esperarAte([&] { return gtk_adjustment_get_upper(v) > gtk_adjustment_get_page_size(v) + 1; }));
  gtk_widget_grab_focus(rolagem);
  ASSERT_EQ(gtk_window_get_focus(GTK_WINDOW(janela)), rolagem);
  GdkEvent* tecla = gdk_event_new(GDK_KEY_PRESS);
  tecla->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(janela)));
  tecla->key.keyval = GDK_KEY_Page_Down;
  GdkKeymapKey* teclas = nullptr;
  gint n = 0;
  ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), GDK_KEY_Page_Down,
                                                &teclas, &n));
  tecla->key.hardware_keycode = static_cast<guint16>(teclas[0].keycode);
  g_free(teclas);
  gdk_event_set_device(tecla, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  // Through the window, as a key press reaches the focused widget.
  gtk_main_do_event(tecla);
  gdk_event_free(tecla);
  EXPECT_TRUE(esperarAte([&] { return gtk_adjustment_get_value(v) > 0; }));
}

} // namespace
