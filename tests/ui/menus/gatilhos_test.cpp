#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include "tests/comum/laco.hpp"
#include "tests/ui/menus/janela_de_menus.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/menus/largura.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/vista/ajudas_gtk.hpp"

using namespace zerezi;
using namespace std::chrono_literals;

namespace {

struct Gatilhos : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  teste::JanelaDeMenus j;

  // Puts `w` at (x, y) of the window, `l` × `a`.
  void colocar(GtkWidget* w, int x, int y, int l, int a) {
    GtkWidget* fixo = gtk_fixed_new();
    gtk_widget_set_size_request(w, l, a);
    gtk_fixed_put(GTK_FIXED(fixo), w, x, y);
    gtk_box_pack_start(GTK_BOX(j.caixa), fixo, TRUE, TRUE, 0);
    gtk_widget_show_all(fixo);
    teste::esperarAte([&] { return gtk_widget_get_mapped(w) && gtk_widget_get_allocated_width(w) == l; }, 1000ms);
    teste::girar(10ms);
  }
};

GdkEvent* tecla(GtkWidget* w, guint keyval, GdkModifierType estado) {
  GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
  if (GdkWindow* g = gtk_widget_get_window(w)) e->key.window = GDK_WINDOW(g_object_ref(g));
  e->key.keyval = keyval;
  e->key.state = estado;
  e->key.send_event = TRUE;
  GdkSeat* s = gdk_display_get_default_seat(gdk_display_get_default());
  gdk_event_set_device(e, gdk_seat_get_keyboard(s));
  return e;
}

TEST_F(Gatilhos, PontoDoToqueLembraAUltimaPressaoOuDaOCentro) {
  largura::PontoDoToque::Leitor ler;
  GtkWidget* v = largura::PontoDoToque::criar([&](largura::PontoDoToque::Leitor l) {
    ler = std::move(l);
    return gtk_label_new("toque");
  });
  EXPECT_EQ(ler(), (largura::Ponto{})) << "not on screen: the zero point";
  colocar(v, 0, 0, 200, 100);
  EXPECT_EQ(ler(), (largura::Ponto{100, 50}));
  // A press at the window's zero point counts as none.
  largura::repetirCliqueDireito(j.naTela(0, 0), nullptr);
  teste::girar(10ms);
  EXPECT_EQ(ler(), (largura::Ponto{100, 50}));
  largura::repetirCliqueDireito(j.naTela(30, 20), nullptr);
  teste::girar(10ms);
  EXPECT_EQ(ler(), (largura::Ponto{30, 20}));
}

TEST_F(Gatilhos, ComMenuDeContextoAbreNoCliqueDireitoENasTeclas) {
  std::vector<largura::Ponto> aberturas;
  GtkWidget* botao = gtk_button_new_with_label("linha");
  GtkWidget* v = largura::ComMenuDeContexto::criar([&](largura::Ponto p) { aberturas.push_back(p); }, botao);
  colocar(v, 40, 30, 200, 60);

  largura::repetirCliqueDireito(j.naTela(50, 35), nullptr);
  teste::girar(10ms);
  ASSERT_EQ(aberturas.size(), 1u);
  EXPECT_EQ(aberturas[0], (largura::Ponto{50, 35}));
  EXPECT_TRUE(gtk_widget_is_focus(v)) << "the press gives the wrapper the keyboard";

  struct Caso {
    guint tecla;
    GdkModifierType estado;
    bool abre;
  } const casos[] = {
      {GDK_KEY_Menu, GdkModifierType(0), true},
      {GDK_KEY_F10, GDK_SHIFT_MASK, true},
      {GDK_KEY_F10, GdkModifierType(0), false},
      {GDK_KEY_a, GDK_SHIFT_MASK, false},
  };
  for (const auto& c : casos) {
    aberturas.clear();
    GdkEvent* e = tecla(v, c.tecla, c.estado);
    const bool tratada = gtk_widget_event(v, e);
    gdk_event_free(e);
    EXPECT_EQ(tratada, c.abre) << c.tecla;
    ASSERT_EQ(aberturas.size(), c.abre ? 1u : 0u) << c.tecla;
    if (c.abre) {
      EXPECT_EQ(aberturas[0], (largura::Ponto{140, 60})) << "the centre";
    }
  }
}

TEST_F(Gatilhos, TeclaDoMenuForaDaTelaEConsumidaSemAbrir) {
  int aberturas = 0;
  GtkWidget* v = g_object_ref_sink(largura::ComMenuDeContexto::criar([&](largura::Ponto) { ++aberturas; }, gtk_label_new("x")));
  GdkEvent* e = tecla(v, GDK_KEY_Menu, GdkModifierType(0));
  gboolean tratada = FALSE;
  g_signal_emit_by_name(v, "key-press-event", e, &tratada);
  gdk_event_free(e);
  EXPECT_TRUE(tratada);
  EXPECT_EQ(aberturas, 0);
  gtk_widget_destroy(v);
  g_object_unref(v);
}

TEST_F(Gatilhos, SemGestosSoOTecladoAbre) {
  int aberturas = 0;
  GtkWidget* v = largura::ComMenuDeContexto::criar([&](largura::Ponto) { ++aberturas; }, gtk_label_new("x"), false);
  colocar(v, 0, 0, 100, 40);
  largura::repetirCliqueDireito(j.naTela(10, 10), nullptr);
  teste::girar(10ms);
  EXPECT_EQ(aberturas, 0);
  GdkEvent* e = tecla(v, GDK_KEY_Menu, GdkModifierType(0));
  gtk_widget_event(v, e);
  gdk_event_free(e);
  EXPECT_EQ(aberturas, 1);
}

TEST_F(Gatilhos, CartaoDeSecaoPoeOControleNoCabecalhoSoDe600ParaCima) {
  GtkWidget* controle = gtk_button_new_with_label("Tokens");
  GtkWidget* cartao = CartaoDeSecao::criar(
      {.icone = "dialog-warning-symbolic", .titulo = "Uso", .subtitulo = "Deste mês", .controle = controle,
       .filhos = {gtk_label_new("conteúdo")}});
  gtk_box_pack_start(GTK_BOX(j.caixa), cartao, FALSE, FALSE, 0);
  gtk_widget_show_all(cartao);
  auto lugar = [&] { return std::string(gtk_widget_get_name(gtk_widget_get_parent(controle))); };
  for (int largura : {600, 599, 600}) {
    gtk_window_resize(GTK_WINDOW(j.janela), largura, 400);
    const std::string esperado =
        largura < 600 ? "cartao-de-secao-controle-em-linha" : "cartao-de-secao-controle-no-cabecalho";
    EXPECT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(j.janela) == largura && lugar() == esperado; },
                                  2000ms))
        << largura << ": " << lugar();
  }
}

} // namespace

namespace {

// Where the dropdown opens and what it answers, through a real popover.
TEST_F(Gatilhos, DropdownAbreParaOLadoComEspacoEDevolveAEscolha) {
  struct Caso {
    int y;
    GtkPositionType lado;
  } const casos[] = {{20, GTK_POS_BOTTOM}, {540, GTK_POS_TOP}};
  for (const auto& c : casos) {
    GtkWidget* ancora = gtk_button_new_with_label("abrir");
    colocar(ancora, 100, c.y, 80, 30);
    std::optional<std::optional<std::string>> r;
    GtkWidget* escolha = nullptr;
    base::EscopoDeTarefas escopo;
    escopo.disparar(teste::guardar(largura::escolherNoDropdown<std::string>(
                                       ancora,
                                       [&](std::function<void(std::string)> escolher, std::function<void()>) {
                                         escolha = gtk_button_new_with_label("um");
                                         gtk::aoClicar(escolha, [escolher] { escolher("um"); });
                                         return escolha;
                                       },
                                       {.largura = 200, .alturaMax = 300}),
                                   &r),
                    "dropdown");
    ASSERT_TRUE(teste::esperarAte([&] { return escolha && gtk_widget_get_mapped(escolha); }, 2000ms));
    GtkWidget* pop = gtk_widget_get_ancestor(escolha, GTK_TYPE_POPOVER);
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(gtk_popover_get_position(GTK_POPOVER(pop)), c.lado) << c.y;
    gtk_button_clicked(GTK_BUTTON(escolha));
    ASSERT_TRUE(teste::esperarAte([&] { return r.has_value(); }, 2000ms));
    EXPECT_EQ(*r, std::optional<std::string>("um"));
    gtk_widget_destroy(gtk_widget_get_parent(ancora));
    teste::girar(10ms);
  }
}

} // namespace

namespace {

TEST_F(Gatilhos, PainelMostradoRolaOConteudoEContaComoMoldura) {
  GtkWidget* dentro = nullptr;
  std::function<void()> fechar;
  bool fechou = false;
  GtkWidget* janela = largura::mostrarPainel(
      [&](std::function<void()> f) {
        fechar = std::move(f);
        dentro = gtk_label_new("conteúdo");
        return dentro;
      },
      {.rolarConteudo = true, .nome = "painel-de-teste"}, [&] { fechou = true; });
  ASSERT_NE(dentro, nullptr);
  EXPECT_NE(gtk_widget_get_ancestor(dentro, GTK_TYPE_SCROLLED_WINDOW), nullptr);
  int l = 0, a = 0;
  gtk_window_get_default_size(GTK_WINDOW(janela), &l, &a);
  EXPECT_EQ(l, 680);
  EXPECT_EQ(a, 720);
  EXPECT_TRUE(largura::embutidaComMoldura(dentro, true));
  EXPECT_FALSE(largura::embutidaComMoldura(dentro, false));
  EXPECT_FALSE(largura::embutidaComMoldura(j.caixa, true)) << "a plain window frames nothing";
  fechar();
  EXPECT_TRUE(fechou);
}

} // namespace
