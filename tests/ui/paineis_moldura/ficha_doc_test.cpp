#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include "app/estado/nucleo/familia.hpp"
#include "data/registros/content_part.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/menus/janela_de_menus.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/chat/compositor/ficha_doc.hpp"
#include "ui/menus/largura.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;
using teste::textoDe;

namespace {

struct Ficha : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  std::unique_ptr<teste::JanelaDeMenus> j;
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    j = std::make_unique<teste::JanelaDeMenus>();
  }
  void TearDown() override {
    if (GtkWidget* m = teste::menuDe(cartao)) gtk_menu_shell_cancel(GTK_MENU_SHELL(m));
    teste::girar(20ms);
    j.reset();
    teste::EstadoTeste::TearDown();
  }
  GtkWidget* cartao = nullptr;

  GtkWidget* mostrar(const ContentPart& p, std::function<void()> aoRemover = {}) {
    GtkWidget* f = FichaDoc(*estado, p, std::move(aoRemover));
    gtk_widget_set_halign(f, GTK_ALIGN_START);
    gtk_widget_set_valign(f, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(j->caixa), f, FALSE, FALSE, 0);
    gtk_widget_show_all(f);
    cartao = achar(f, "ficha-doc");
    teste::esperarAte([&] { return gtk_widget_get_mapped(cartao); });
    teste::girar(10ms);
    return f;
  }
  // Right click on the card, then the Menu key on the chip.
  // A menu that should not open is waited for a short while only.
  std::pair<bool, bool> menusAbertos(GtkWidget* f, std::chrono::milliseconds espera = 3s) {
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(cartao, j->janela, 20, 10, &x, &y);
    // A grab held for a moment by another program on the display makes a
    // popup fail: the gesture is repeated until the wait ends.
    const bool peloClique = teste::esperarAte(
        [&] {
          largura::repetirCliqueDireito(j->naTela(x, y), nullptr);
          return teste::esperarAte([&] { return teste::menuDe(cartao) != nullptr; }, 150ms);
        },
        espera);
    if (GtkWidget* m = teste::menuDe(cartao)) gtk_menu_shell_cancel(GTK_MENU_SHELL(m));
    teste::girar(20ms);
    const bool peloTeclado = teste::esperarAte(
        [&] {
          GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
          e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(f)));
          e->key.keyval = GDK_KEY_Menu;
          gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
          gtk_widget_event(f, e);
          gdk_event_free(e);
          return teste::esperarAte([&] { return teste::menuDe(cartao) != nullptr; }, 150ms);
        },
        espera);
    if (GtkWidget* m = teste::menuDe(cartao)) gtk_menu_shell_cancel(GTK_MENU_SHELL(m));
    teste::girar(20ms);
    return {peloClique, peloTeclado};
  }
};

ContentPart doc(ContentPart::Campos c) {
  c.type = "doc";
  return ContentPart(std::move(c));
}

bool temClasse(GtkWidget* w, const char* c) { return gtk_style_context_has_class(gtk_widget_get_style_context(w), c); }

TEST_F(Ficha, SemNomeEDocumentoComoArquivoSimples) {
  GtkWidget* f = mostrar(doc({.tamanho = 2048, .lido = true}));
  EXPECT_EQ(textoDe(achar(f, "ficha-doc-nome")), "Documento");
  EXPECT_EQ(textoDe(achar(f, "ficha-doc-linha")), "2 KB");
  const gchar* icone = nullptr;
  gtk_image_get_icon_name(GTK_IMAGE(achar(f, "ficha-doc-icone")), &icone, nullptr);
  EXPECT_STREQ(icone, "text-x-generic-symbolic");
  // The first allocation comes with a frame, later on a busy display.
  EXPECT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(cartao) == 210; }))
      << gtk_widget_get_allocated_width(cartao);
  EXPECT_FALSE(temClasse(cartao, "ilegivel"));
}

TEST_F(Ficha, IlegivelAvisaEmVezDeTipoETamanho) {
  GtkWidget* f = mostrar(doc({.nome = "scan.pdf", .tamanho = 10, .lido = false, .motivo = "sem texto"}));
  EXPECT_EQ(textoDe(achar(f, "ficha-doc-linha")), "a IA não vai conseguir ler");
  EXPECT_TRUE(temClasse(cartao, "ilegivel"));
  GdkRGBA erro, cor;
  GtkStyleContext* ctx = gtk_widget_get_style_context(achar(f, "ficha-doc-icone"));
  ASSERT_TRUE(gtk_style_context_lookup_color(ctx, "error_color", &erro));
  gtk_style_context_get_color(ctx, gtk_style_context_get_state(ctx), &cor);
  EXPECT_TRUE(gdk_rgba_equal(&erro, &cor));
}

TEST_F(Ficha, MenuDoArquivoSoComCaminhoLocal) {
  auto semCaminho = menusAbertos(mostrar(doc({.nome = "a.pdf", .lido = true})), 300ms);
  EXPECT_FALSE(semCaminho.first);
  EXPECT_FALSE(semCaminho.second);
  gtk_widget_destroy(gtk_widget_get_parent(gtk_widget_get_parent(cartao)));
  teste::girar(10ms);

  auto comCaminho = menusAbertos(mostrar(doc({.path = "/tmp/a.pdf", .nome = "a.pdf", .lido = true})));
  EXPECT_TRUE(comCaminho.first);
  EXPECT_TRUE(comCaminho.second);
}

TEST_F(Ficha, RemoverChamaQuemAnexou) {
  int removidos = 0;
  GtkWidget* f = mostrar(doc({.nome = "a.pdf", .lido = true}), [&] { ++removidos; });
  gtk_button_clicked(GTK_BUTTON(achar(f, "ficha-doc-remover")));
  EXPECT_EQ(removidos, 1);
  EXPECT_EQ(achar(mostrar(doc({.nome = "b.pdf", .lido = true})), "ficha-doc-remover"), nullptr);
}

} // namespace
