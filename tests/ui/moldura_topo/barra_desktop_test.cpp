// The desktop frame's title bar: back, the list toggle, menus and shortcuts.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/moldura/barra_de_titulo/zerezi_title_bar.hpp"
#include "ui/moldura/moldura_desktop.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

struct BarraDesktop : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    navegador = std::make_unique<PilhaDePaginas>();
    navegador->empilhar(gtk_label_new("início"));
    NavegacaoDaBarraDesktop::instance().observar(*navegador);
    campo = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(campo), "olá mundo");
    outro = gtk_button_new_with_label("outro");
    GtkWidget* pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(pagina), campo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(pagina), outro, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(pagina), navegador->widget(), TRUE, TRUE, 0);
    AcoesDaMoldura acoes;
    acoes.novoChat = [this] { ++novos; };
    acoes.ajustes = [this] { ++ajustes; };
    acoes.voltar = [this] { ++voltas; };
    acoes.sobre = [this] { ++sobre; };
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1000, 700);
    moldura = MolduraDesktopZerezi(pagina, std::move(acoes));
    gtk_container_add(GTK_CONTAINER(janela), moldura);
    gtk_widget_show_all(janela);
    barra = barraDaMoldura(moldura);
  }
  void TearDown() override {
    TelasNoLayout::fechar();
    ComandosDaBarraDesktop::instance().retirarLateral(this);
    gtk_widget_destroy(janela);
    navegador.reset();
  }
  // Opens one of the bar's menus by its label, as a tap does.
  GtkWidget* abrirMenu(const char* menu) {
    GtkWidget* rotulo = achar(janela, std::string("barra-menu-") + menu);
    teste::esperarAte([&] { return gtk_widget_get_mapped(rotulo); }, 1000ms);
    gtk_button_clicked(GTK_BUTTON(rotulo));
    GtkWidget* m = nullptr;
    teste::esperarAte([&] {
      GList* l = gtk_menu_get_for_attach_widget(rotulo);
      m = l ? GTK_WIDGET(l->data) : nullptr;
      return m && gtk_widget_get_mapped(m);
    }, 2000ms);
    return m;
  }
  // The shortcut text at the right of a menu entry, or "".
  static std::string atalhoDe(GtkWidget* item) {
    auto l = teste::todos(item, [](GtkWidget* w) {
      return GTK_IS_LABEL(w) && gtk_style_context_has_class(gtk_widget_get_style_context(w), "dica");
    });
    return l.empty() ? "" : teste::textoDe(l[0]);
  }
  void fecharMenu(GtkWidget* m) {
    gtk_menu_shell_cancel(GTK_MENU_SHELL(m));
    teste::girar(30ms);
  }
  bool ativo(const char* nome) { return gtk_widget_get_sensitive(achar(janela, nome)); }
  void tecla(guint keyval, GdkModifierType mods) {
    GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
    e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(janela)));
    e->key.keyval = keyval;
    e->key.state = mods;
    e->key.time = GDK_CURRENT_TIME;
    gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(janela, e);
    gdk_event_free(e);
  }

  std::unique_ptr<PilhaDePaginas> navegador;
  GtkWidget* janela = nullptr;
  GtkWidget* moldura = nullptr;
  GtkWidget* barra = nullptr;
  GtkWidget* campo = nullptr;
  GtkWidget* outro = nullptr;
  int novos = 0, ajustes = 0, voltas = 0, sobre = 0;
};

} // namespace

TEST(AtalhoDaBarra, FunctionKeysStandAlone) {
  struct Caso {
    const char* tecla;
    const char* texto;
  } casos[] = {{"F11", "F11"}, {"F1", "F1"}, {"N", "Ctrl+N"}, {",", "Ctrl+,"}, {"Shift+Z", "Ctrl+Shift+Z"},
               {"F", "Ctrl+F"}, {"F1x", "Ctrl+F1x"}};
  for (const auto& c : casos) EXPECT_EQ(textoDoAtalho(c.tecla), c.texto) << c.tecla;
}

TEST_F(BarraDesktop, BackFollowsTheRouteCountAndTheLayoutArea) {
  auto& n = NavegacaoDaBarraDesktop::instance();
  EXPECT_EQ(n.profundidade(), 1) << "the home page";
  EXPECT_FALSE(ativo("barra-voltar"));
  EXPECT_FALSE(ativo("barra-avancar"));

  TelasNoLayout::abrir({"ajustes", [] { return gtk_label_new("ajustes"); }, DestinoDoTrilho::ajustes});
  EXPECT_TRUE(ativo("barra-voltar"));
  EXPECT_EQ(n.profundidade(), 1);
  TelasNoLayout::fechar();
  EXPECT_FALSE(ativo("barra-voltar"));

  navegador->empilhar(gtk_label_new("página"));
  EXPECT_EQ(n.profundidade(), 2);
  EXPECT_TRUE(ativo("barra-voltar"));
  navegador->substituir(gtk_label_new("outra"));
  EXPECT_EQ(n.profundidade(), 2) << "a replacement changes nothing";
  gtk_button_clicked(GTK_BUTTON(achar(janela, "barra-voltar")));
  EXPECT_EQ(voltas, 1);
  navegador->desempilhar();
  EXPECT_EQ(n.profundidade(), 1);
  EXPECT_FALSE(ativo("barra-voltar"));

  n.desempilhou();
  n.desempilhou();
  EXPECT_EQ(n.profundidade(), 0) << "never below 0";
  n.observar(*navegador); // back to the navigator's own count
  EXPECT_EQ(n.profundidade(), 1);
}

TEST_F(BarraDesktop, TheListToggleActsOnlyWhileAChatPageIsRegistered) {
  auto& c = ComandosDaBarraDesktop::instance();
  EXPECT_FALSE(ativo("barra-lateral"));
  tecla(GDK_KEY_b, GDK_CONTROL_MASK);
  escolherNaBarra(barra, "lateral"); // nothing to run, no crash

  int alternadas = 0, daVelha = 0;
  int velha = 0;
  c.registrarLateral(&velha, [&] { ++daVelha; });
  c.registrarLateral(this, [&] { ++alternadas; });
  c.retirarLateral(&velha); // an older page's withdrawal leaves the newer
  EXPECT_TRUE(ativo("barra-lateral"));
  gtk_button_clicked(GTK_BUTTON(achar(janela, "barra-lateral")));
  tecla(GDK_KEY_b, GDK_CONTROL_MASK);
  escolherNaBarra(barra, "lateral");
  EXPECT_EQ(alternadas, 3);
  EXPECT_EQ(daVelha, 0);
  c.retirarLateral(this);
  EXPECT_FALSE(ativo("barra-lateral"));
}

TEST_F(BarraDesktop, ShortcutsAndMenuItemsRunTheFramesCommands) {
  gtk_widget_grab_focus(campo);
  tecla(GDK_KEY_n, GDK_CONTROL_MASK);
  tecla(GDK_KEY_comma, GDK_CONTROL_MASK);
  tecla(GDK_KEY_n, static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK)); // not ours
  EXPECT_EQ(novos, 1);
  EXPECT_EQ(ajustes, 1);
  escolherNaBarra(barra, "novo-chat");
  escolherNaBarra(barra, "configuracoes");
  escolherNaBarra(barra, "sobre");
  EXPECT_EQ(novos, 2);
  EXPECT_EQ(ajustes, 2);
  EXPECT_EQ(sobre, 1);

  // The menus open under their labels, with the shortcut texts beside the items.
  GtkWidget* ajuda = abrirMenu("ajuda");
  ASSERT_NE(ajuda, nullptr);
  EXPECT_NE(achar(ajuda, "barra-item-sobre"), nullptr);
  EXPECT_EQ(achar(ajuda, "barra-item-relatar"), nullptr) << "no report flow given";
  EXPECT_EQ(atalhoDe(achar(ajuda, "barra-item-sobre")), "");
  // Choosing in the menu runs the item once the menu is closed.
  gtk_menu_item_activate(GTK_MENU_ITEM(achar(ajuda, "barra-item-sobre")));
  fecharMenu(ajuda);
  EXPECT_TRUE(teste::esperarAte([&] { return sobre == 2; }, 1000ms));
  GtkWidget* exibir = abrirMenu("exibir");
  ASSERT_NE(exibir, nullptr);
  EXPECT_EQ(atalhoDe(achar(exibir, "barra-item-tela-cheia")), "F11");
  fecharMenu(exibir);
  GtkWidget* editar = abrirMenu("editar");
  ASSERT_NE(editar, nullptr);
  EXPECT_EQ(atalhoDe(achar(editar, "barra-item-refazer")), "Ctrl+Shift+Z");
  GList* divisores = nullptr;
  for (GList* l = gtk_container_get_children(GTK_CONTAINER(editar)); l; l = l->next)
    if (GTK_IS_SEPARATOR_MENU_ITEM(l->data)) divisores = g_list_prepend(divisores, l->data);
  EXPECT_EQ(g_list_length(divisores), 1u) << "undo and redo, then the clipboard";
  g_list_free(divisores);
  fecharMenu(editar);

  // Icon-only controls carry a name to read out.
  for (const char* nome : {"barra-voltar", "barra-avancar", "barra-lateral", "barra-minimizar", "barra-maximizar",
                           "barra-fechar"})
    EXPECT_STRNE(atk_object_get_name(gtk_widget_get_accessible(achar(janela, nome))), "") << nome;
}

TEST_F(BarraDesktop, EditingItemsActOnTheLastFocusedEditorAfterTheFocusMoved) {
  gtk_widget_grab_focus(campo);
  gtk_editable_select_region(GTK_EDITABLE(campo), 0, 3);
  gtk_widget_grab_focus(outro); // the menu takes the focus
  GtkClipboard* area = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(area, "antes", -1);
  escolherNaBarra(barra, "copiar");
  gchar* copiado = gtk_clipboard_wait_for_text(area);
  EXPECT_STREQ(copiado, "olá");
  g_free(copiado);

  escolherNaBarra(barra, "selecionar-tudo");
  int inicio = 0, fim = 0;
  ASSERT_TRUE(gtk_editable_get_selection_bounds(GTK_EDITABLE(campo), &inicio, &fim));
  EXPECT_EQ(inicio, 0);
  EXPECT_EQ(fim, 9);
  escolherNaBarra(barra, "recortar");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(campo)), "");
  escolherNaBarra(barra, "desfazer"); // an entry has no undo: nothing happens

  // An editor gone is not acted on.
  gtk_widget_destroy(campo);
  escolherNaBarra(barra, "colar");
}
