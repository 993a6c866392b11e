// The editor's compact bar and the floating card, laid out in a real window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/mensagem/corpo/link_da_conversa.hpp"
#include "ui/previa/barra_editor_previa.hpp"
#include "ui/previa/previa_flutuante.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;

class BarraEditorTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 800, 400);
  }
  void TearDown() override { gtk_widget_destroy(janela); }
  // The bar alone in the window, `largura` wide.
  GtkWidget* mostrar(previa_page::CamposDaBarraEditorPrevia campos, int largura) {
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* barra = previa_page::BarraEditorPrevia(std::move(campos));
    gtk_widget_set_size_request(caixa, largura, -1);
    gtk_widget_set_halign(caixa, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(caixa), barra, FALSE, FALSE, 0);
    if (GtkWidget* antes = gtk_bin_get_child(GTK_BIN(janela))) gtk_widget_destroy(antes);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
    gtk_widget_show_all(janela);
    EXPECT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(barra) == largura; }));
    teste::girar(50ms);
    return barra;
  }
  static bool mostrado(GtkWidget* barra, const char* nome) {
    GtkWidget* w = teste::achar(barra, nome);
    return w && gtk_widget_get_visible(w);
  }
  GtkWidget* janela = nullptr;
};

TEST_F(BarraEditorTest, TypeBadgeTestButtonAndSaveFollowTheFile) {
  EXPECT_EQ(previa_page::rotuloDoArquivo("LEIAME"), "Texto");
  EXPECT_EQ(previa_page::rotuloDoArquivo("index.html"), "HTML");
  EXPECT_EQ(previa_page::rotuloDoArquivo("a.tar.gz"), "GZ");
  struct Caso {
    const char* nome;
    bool alterado, salvando, podeSalvar, visivel;
    bool testar, salvarAtivo;
    const char* dicaDoSalvar;
  } casos[] = {
      {"LEIAME", true, false, false, false, false, false, "Salvar"},
      {"notas.md", true, false, true, false, false, true, "Salvar"},
      {"index.html", true, false, true, true, true, true, "Salvar"},
      {"index.html", false, false, true, true, true, false, "Salvar"},
      {"index.html", true, true, true, true, true, false, "Salvando..."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.nome) + (c.salvando ? " salvando" : ""));
    GtkWidget* barra = mostrar({.nome = c.nome, .rotulo = previa_page::rotuloDoArquivo(c.nome), .alterado = c.alterado,
                                .salvando = c.salvando, .podeSalvar = c.podeSalvar, .visivel = c.visivel},
                               600);
    EXPECT_EQ(teste::achar(barra, "acao-previa-projeto") != nullptr, c.testar);
    GtkWidget* salvar = teste::achar(barra, "acao-salvar-projeto");
    ASSERT_NE(salvar, nullptr);
    EXPECT_EQ(gtk_widget_get_sensitive(salvar), c.salvarAtivo);
    EXPECT_STREQ(gtk_widget_get_tooltip_text(salvar), c.dicaDoSalvar);
    EXPECT_EQ(mostrado(barra, "editor-alterado-compacto"), c.alterado);
    EXPECT_EQ(gtk_widget_get_allocated_height(barra), 44);
  }
}

TEST_F(BarraEditorTest, NarrowBarsDropTheIconTheBadgeAndTheSaveLabel) {
  struct Caso {
    int largura;
    bool icone, selo;
  } casos[] = {{360, false, false}, {400, true, false}, {560, true, true}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.largura);
    GtkWidget* barra = mostrar({.nome = "index.html", .rotulo = "HTML", .alterado = true, .podeSalvar = true,
                                .visivel = true},
                               c.largura);
    EXPECT_TRUE(teste::esperarAte([&] { return mostrado(barra, "editor-icone-do-arquivo") == c.icone; }));
    EXPECT_EQ(mostrado(barra, "editor-tipo"), c.selo);
    EXPECT_EQ(teste::textoDe(teste::achar(barra, "editor-tipo")), "HTML");
    // The labelled save control from 520; an icon alone below.
    const auto rotulos = teste::todos(teste::achar(barra, "acao-salvar-projeto"),
                                      [](GtkWidget* w) { return GTK_IS_LABEL(w) && gtk_widget_get_visible(w); });
    EXPECT_EQ(rotulos.size(), c.selo ? 1u : 0u);
  }
}

TEST_F(BarraEditorTest, ControlsCallTheEditorBack) {
  int voltou = 0, salvou = 0;
  GtkWidget* testado = nullptr;
  GtkWidget* barra = mostrar({.nome = "index.html", .rotulo = "HTML", .alterado = true, .podeSalvar = true,
                              .visivel = true, .aoVoltar = [&] { ++voltou; }, .aoSalvar = [&] { ++salvou; },
                              .aoTestar = [&](GtkWidget* b) { testado = b; }},
                             600);
  gtk_button_clicked(GTK_BUTTON(teste::achar(barra, "editor-voltar")));
  gtk_button_clicked(GTK_BUTTON(teste::achar(barra, "acao-salvar-projeto")));
  gtk_button_clicked(GTK_BUTTON(teste::achar(barra, "acao-previa-projeto")));
  EXPECT_EQ(voltou, 1);
  EXPECT_EQ(salvou, 1);
  EXPECT_EQ(testado, teste::achar(barra, "acao-previa-projeto")) << "the menu hangs from the button pressed";
}

// The card comes after the pointer rests and goes when it leaves.
// An update changes the same bar: the save control and the name stay the
// widgets they were, the test button comes and goes with the file's kind.
TEST_F(BarraEditorTest, AnUpdateChangesTheBarInPlace) {
  int salvou = 0;
  GtkWidget* testado = nullptr;
  GtkWidget* barra = mostrar({.nome = "notas.md", .rotulo = "MD", .podeSalvar = true,
                              .aoSalvar = [&] { ++salvou; }, .aoTestar = [&](GtkWidget* b) { testado = b; }},
                             600);
  GtkWidget* salvar = teste::achar(barra, "acao-salvar-projeto");
  GtkWidget* nome = teste::achar(barra, "editor-nome-compacto");
  ASSERT_NE(salvar, nullptr);
  EXPECT_EQ(teste::achar(barra, "acao-previa-projeto"), nullptr);
  struct Caso {
    const char* nome;
    bool alterado, salvando, visivel;
    const char* rotulo;
    bool salvarAtivo;
    const char* dica;
  } casos[] = {
      {"index.html", true, false, true, "HTML", true, "Salvar"},
      {"index.html", true, true, true, "HTML", false, "Salvando..."},
      {"LEIAME", false, false, false, "Texto", false, "Salvar"},
      {"app.htm", true, false, true, "HTM", true, "Salvar"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.nome) + (c.salvando ? " salvando" : ""));
    previa_page::atualizarBarraEditorPrevia(
        barra, {.nome = c.nome, .rotulo = previa_page::rotuloDoArquivo(c.nome), .alterado = c.alterado,
                .salvando = c.salvando, .podeSalvar = true, .visivel = c.visivel,
                .aoSalvar = [&] { ++salvou; }, .aoTestar = [&](GtkWidget* b) { testado = b; }});
    teste::girar(20ms);
    EXPECT_EQ(teste::achar(barra, "acao-salvar-projeto"), salvar);
    EXPECT_EQ(teste::achar(barra, "editor-nome-compacto"), nome);
    EXPECT_EQ(teste::textoDe(nome), c.nome);
    EXPECT_EQ(teste::textoDe(teste::achar(barra, "editor-tipo")), c.rotulo);
    EXPECT_EQ(mostrado(barra, "editor-alterado-compacto"), c.alterado);
    EXPECT_EQ(gtk_widget_get_sensitive(salvar), c.salvarAtivo);
    EXPECT_STREQ(gtk_widget_get_tooltip_text(salvar), c.dica);
    const auto giros = teste::todos(salvar, [](GtkWidget* w) { return GTK_IS_SPINNER(w) && gtk_widget_get_visible(w); });
    EXPECT_EQ(giros.size(), c.salvando ? 1u : 0u);
    GtkWidget* testar = teste::achar(barra, "acao-previa-projeto");
    ASSERT_EQ(testar != nullptr, c.visivel);
    if (testar) {
      EXPECT_TRUE(teste::esperarAte([&] { return gtk_widget_get_mapped(testar); }));
      gtk_button_clicked(GTK_BUTTON(testar));
      EXPECT_EQ(testado, testar);
    }
  }
  gtk_button_clicked(GTK_BUTTON(salvar));
  EXPECT_EQ(salvou, 1) << "the callbacks of the last update";
}

TEST_F(BarraEditorTest, TheFloatingCardFollowsThePointer) {
  GtkWidget* conteudo = gtk_label_new("cartão");
  GtkWidget* alvo = previa_page::PreviaFlutuante(conteudo, gtk_label_new("link"));
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_margin_top(alvo, 200);
  gtk_box_pack_start(GTK_BOX(caixa), alvo, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(janela), caixa);
  gtk_widget_show_all(janela);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_mapped(alvo); }));
  auto cruzar = [&](GdkEventType tipo) {
    GdkEvent* e = gdk_event_new(tipo);
    e->crossing.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(alvo)));
    e->crossing.detail = GDK_NOTIFY_ANCESTOR;
    e->crossing.mode = GDK_CROSSING_NORMAL;
    gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gboolean tratado = FALSE;
    g_signal_emit_by_name(alvo, tipo == GDK_ENTER_NOTIFY ? "enter-notify-event" : "leave-notify-event", e, &tratado);
    gdk_event_free(e);
  };
  cruzar(GDK_ENTER_NOTIFY);
  EXPECT_FALSE(gtk_widget_get_mapped(conteudo)) << "not at once";
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_mapped(conteudo); }));
  GtkWidget* cartao = gtk_widget_get_ancestor(conteudo, GTK_TYPE_POPOVER);
  ASSERT_NE(cartao, nullptr);
  EXPECT_EQ(gtk_popover_get_position(GTK_POPOVER(cartao)), GTK_POS_TOP);
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(cartao), "previa-flutuante"));
  cruzar(GDK_LEAVE_NOTIFY);
  EXPECT_TRUE(teste::esperarAte([&] { return !gtk_widget_get_visible(cartao); }));
  // Leaving before the rest is over shows nothing.
  cruzar(GDK_ENTER_NOTIFY);
  cruzar(GDK_LEAVE_NOTIFY);
  teste::girar(500ms);
  EXPECT_FALSE(gtk_widget_get_visible(cartao));
}

// A link in the message text gets the same card, its content without margin.
TEST_F(BarraEditorTest, AMessageLinksFloatingCardWearsTheSameLook) {
  GtkWidget* texto = gtk_label_new("veja https://example.com/");
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_margin_top(texto, 200);
  gtk_box_pack_start(GTK_BOX(caixa), texto, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(janela), caixa);
  gtk_widget_show_all(janela);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_mapped(texto); }));
  agendarPreviaDoLink(texto, 40, 0, 120, 16, "https://example.com/", "example.com");
  GtkWidget* cartao = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] {
    cartao = teste::acharNasJanelas("previa-flutuante-do-link");
    return cartao && gtk_widget_get_mapped(cartao);
  }));
  EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(cartao), "previa-flutuante"));
  EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(cartao)), 0u);
  esconderPreviaDoLink(texto);
}

// The card a link shows stays past its 8 s while the pointer rests on the
// link, and goes once the pointer is elsewhere.
TEST_F(BarraEditorTest, AMessageLinksCardStaysWhileThePointerRestsOnIt) {
  GtkWidget* texto = gtk_label_new("veja https://example.com/");
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_margin_top(texto, 200);
  gtk_box_pack_start(GTK_BOX(caixa), texto, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(janela), caixa);
  gtk_window_move(GTK_WINDOW(janela), 0, 0);
  gtk_widget_show_all(janela);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_mapped(texto); }));
  GdkDevice* ponteiro = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  auto levar = [&](GtkWidget* w, int dx, int dy) {
    int ox = 0, oy = 0, wx = 0, wy = 0;
    gdk_window_get_origin(gtk_widget_get_window(janela), &ox, &oy);
    gtk_widget_translate_coordinates(w, janela, 0, 0, &wx, &wy);
    gdk_device_warp(ponteiro, gdk_screen_get_default(), ox + wx + dx, oy + wy + dy);
    gdk_display_flush(gdk_display_get_default());
  };
  levar(texto, 20, 5);
  teste::girar(100ms);
  agendarPreviaDoLink(texto, 20, 0, 120, 16, "https://example.com/", "example.com");
  GtkWidget* cartao = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] {
    cartao = teste::acharNasJanelas("previa-flutuante-do-link");
    return cartao && gtk_widget_get_mapped(cartao);
  }));
  teste::girar(8500ms);
  EXPECT_EQ(teste::acharNasJanelas("previa-flutuante-do-link"), cartao) << "closed under the pointer";
  // Elsewhere in the window, away from the link and its card.
  levar(caixa, 700, 380);
  EXPECT_TRUE(teste::esperarAte([&] { return teste::acharNasJanelas("previa-flutuante-do-link") == nullptr; },
                                std::chrono::milliseconds(10000)));
}

TEST(PreviaFlutuante, TheCardLooksTheSameInBothSchemesButForColours) {
  for (bool escuro : {false, true}) {
    const std::string css = previa_page::decoracaoDaPreviaFlutuante(escuro);
    for (const char* parte : {"border-radius: 12px", "border: 1px solid", "0 6px 18px rgba(0, 0, 0, 0.20)", "padding: 0"})
      EXPECT_NE(css.find(parte), std::string::npos) << parte << (escuro ? " escuro" : " claro");
  }
  EXPECT_NE(previa_page::decoracaoDaPreviaFlutuante(false), previa_page::decoracaoDaPreviaFlutuante(true));
}

} // namespace
} // namespace zerezi
