#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>

#include "tests/comum/laco.hpp"
#include "tests/ui/menus/janela_de_menus.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/menus/largura.hpp"
#include "ui/menus/menu_com_secoes.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using teste::achar;

namespace {

using Escolha = std::optional<std::string>;

ItemDoMenu<std::string> item(const std::string& v, std::optional<bool> marcado = std::nullopt, bool perigo = false) {
  return {.rotulo = "Item " + v, .icone = "edit-copy-symbolic", .valor = v, .perigo = perigo, .marcado = marcado,
          .chave = "item-" + v};
}

std::vector<SecaoDoMenu<std::string>> secoesDeExemplo() {
  return {
      {.titulo = "Vazia", .itens = {}},
      {.titulo = "Primeira", .itens = {item("a")}},
      {.titulo = std::nullopt, .itens = {item("b", false), item("c", true, true)}},
      {.titulo = "Outra vazia", .itens = {}},
  };
}

struct Menus : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  teste::JanelaDeMenus j;
  std::optional<Escolha> resultado;
  base::EscopoDeTarefas escopo;

  GtkWidget* abrir(std::vector<SecaoDoMenu<std::string>> secoes, largura::Ponto p = {50, 50}) {
    escopo.disparar(teste::guardar(menuComSecoes<std::string>(j.alvo, p, std::move(secoes)), &resultado), "menu");
    GtkWidget* m = nullptr;
    teste::esperarAte([&] { return (m = teste::menuDe(j.alvo)) != nullptr; }, 2000ms);
    return m;
  }
  void esperarResultado() { ASSERT_TRUE(teste::esperarAte([&] { return resultado.has_value(); }, 2000ms)); }
};

TEST_F(Menus, DevolveOValorEscolhidoOuNadaQuandoDispensado) {
  GtkWidget* m = abrir(secoesDeExemplo());
  ASSERT_NE(m, nullptr);
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(m), achar(m, "item-b"), TRUE);
  esperarResultado();
  EXPECT_EQ(*resultado, Escolha("b"));

  resultado.reset();
  m = abrir(secoesDeExemplo());
  ASSERT_NE(m, nullptr);
  gtk_menu_shell_cancel(GTK_MENU_SHELL(m));
  esperarResultado();
  EXPECT_EQ(*resultado, std::nullopt);
  EXPECT_EQ(largura::contextoDoMenuAberto(), nullptr);
}

TEST_F(Menus, NoPonteiroDevolveOValorDoItem) {
  std::optional<std::optional<int>> r;
  std::vector<largura::ItemNoPonteiro<int>> itens{{"edit-copy-symbolic", false, "Copiar", 1},
                                                  {"edit-delete-symbolic", true, "Apagar", 2}};
  escopo.disparar(teste::guardar(largura::menuNoPonteiro<int>(j.alvo, {40, 40}, std::move(itens)), &r), "menu");
  GtkWidget* m = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (m = teste::menuDe(j.alvo)) != nullptr; }, 2000ms));
  auto filhos = teste::filhosDe(m);
  ASSERT_EQ(filhos.size(), 2u);
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(m), filhos[1], TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return r.has_value(); }, 2000ms));
  EXPECT_EQ(*r, std::optional<int>(2));
}

TEST_F(Menus, SecoesVaziasSomemComTitulosEDivisores) {
  GtkWidget* m = abrir(secoesDeExemplo());
  ASSERT_NE(m, nullptr);
  std::vector<std::string> nomes;
  for (GtkWidget* f : teste::filhosDe(m))
    nomes.push_back(GTK_IS_SEPARATOR_MENU_ITEM(f) ? "divisor" : gtk_widget_get_name(f));
  EXPECT_EQ(nomes, (std::vector<std::string>{"menu-titulo-da-secao", "item-a", "divisor", "item-b", "item-c"}));
  EXPECT_FALSE(gtk_widget_get_sensitive(teste::filhosDe(m)[0]));
  gtk_menu_shell_cancel(GTK_MENU_SHELL(m));
  esperarResultado();
}

TEST_F(Menus, EscolhaNaoMarcadaGuardaAVagaDaMarcaEPerigoUsaACorDeErro) {
  GtkWidget* m = abrir(secoesDeExemplo());
  ASSERT_NE(m, nullptr);
  teste::esperarAte([&] {
    GtkWidget* v = achar(achar(m, "item-b"), "vaga-da-marca");
    return v && gtk_widget_get_allocated_width(v) == 24;
  }, 2000ms);
  EXPECT_EQ(achar(achar(m, "item-a"), "vaga-da-marca"), nullptr);
  GtkWidget* vagaB = achar(achar(m, "item-b"), "vaga-da-marca");
  GtkWidget* vagaC = achar(achar(m, "item-c"), "vaga-da-marca");
  ASSERT_NE(vagaB, nullptr);
  ASSERT_NE(vagaC, nullptr);
  EXPECT_EQ(gtk_widget_get_allocated_width(vagaB), 24);
  EXPECT_EQ(gtk_widget_get_allocated_width(vagaB), gtk_widget_get_allocated_width(vagaC));
  GList* b = gtk_container_get_children(GTK_CONTAINER(vagaB));
  GList* c = gtk_container_get_children(GTK_CONTAINER(vagaC));
  EXPECT_EQ(g_list_length(b), 0u);
  EXPECT_EQ(g_list_length(c), 1u);
  g_list_free(b);
  g_list_free(c);

  // The destructive entry's label and icon take the theme's error colour.
  auto corDe = [](GtkWidget* w) {
    GdkRGBA cor;
    GtkStyleContext* ctx = gtk_widget_get_style_context(w);
    gtk_style_context_get_color(ctx, gtk_style_context_get_state(ctx), &cor);
    return cor;
  };
  GdkRGBA erro;
  ASSERT_TRUE(gtk_style_context_lookup_color(gtk_widget_get_style_context(m), "error_color", &erro));
  auto rotulos = teste::todos(achar(m, "item-c"), [](GtkWidget* w) { return GTK_IS_LABEL(w) || GTK_IS_IMAGE(w); });
  ASSERT_GE(rotulos.size(), 2u);
  for (GtkWidget* w : {rotulos[0], rotulos[1]}) {
    const GdkRGBA cor = corDe(w);
    EXPECT_TRUE(gdk_rgba_equal(&erro, &cor)) << G_OBJECT_TYPE_NAME(w);
  }
  auto comuns = teste::todos(achar(m, "item-a"), [](GtkWidget* w) { return GTK_IS_LABEL(w); });
  ASSERT_FALSE(comuns.empty());
  const GdkRGBA comum = corDe(comuns[0]);
  EXPECT_FALSE(gdk_rgba_equal(&erro, &comum));
  gtk_menu_shell_cancel(GTK_MENU_SHELL(m));
  esperarResultado();
}

TEST_F(Menus, NoControleSemItensOuForaDaTelaNaoAbre) {
  std::vector<SecaoDoMenu<std::string>> vazias{{.titulo = "Nada", .itens = {}}};
  EXPECT_EQ(base::rodar(menuNoControle<std::string>(j.alvo, vazias)), std::nullopt);
  EXPECT_EQ(teste::menuDe(j.alvo), nullptr);

  GtkWidget* solto = g_object_ref_sink(gtk_button_new());
  EXPECT_EQ(base::rodar(menuNoControle<std::string>(solto, secoesDeExemplo())), std::nullopt);
  gtk_widget_destroy(solto);
  g_object_unref(solto);
}

TEST_F(Menus, NoControlePenduraDoCantoDeBaixo) {
  GtkWidget* botao = gtk_button_new_with_label("Menu");
  gtk_widget_set_halign(botao, GTK_ALIGN_START);
  gtk_widget_set_margin_start(botao, 100);
  gtk_widget_set_margin_top(botao, 60);
  gtk_box_pack_start(GTK_BOX(j.caixa), botao, FALSE, FALSE, 0);
  gtk_widget_show(botao);
  teste::esperarAte([&] { return gtk_widget_get_mapped(botao); }, 1000ms);
  teste::girar(20ms);
  escopo.disparar(teste::guardar(menuNoControle<std::string>(botao, secoesDeExemplo()), &resultado), "menu");
  GtkWidget* m = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (m = teste::menuDe(botao)) != nullptr; }, 2000ms));
  teste::girar(30ms);
  int mx = 0, my = 0, bx = 0, by = 0;
  gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(m)), &mx, &my);
  gdk_window_get_origin(gtk_widget_get_window(botao), &bx, &by);
  GtkAllocation a;
  gtk_widget_get_allocation(botao, &a);
  // Its top-left corner at the button's bottom-left (up to the theme's shadow).
  EXPECT_NEAR(mx, bx + a.x, 24);
  EXPECT_NEAR(my, by + a.y + a.height, 24);
  EXPECT_GE(my, by + a.y + a.height - 12);
  gtk_menu_shell_cancel(GTK_MENU_SHELL(m));
  esperarResultado();
  EXPECT_EQ(*resultado, std::nullopt);
}

// A right click away from the menu closes it and, once it has let go, reaches
// what lies under the pointer; near its entries, or with the left button, it
// is not handed on.
TEST_F(Menus, CliqueForaDoMenuFechaEERepeteSoODireito) {
  struct Caso {
    const char* nome;
    double dx, dy; // from the first entry's right edge and top; none: far away
    bool longe;
    guint botao;
    bool ficaAberto;
    bool repete;
  } const casos[] = {
      {"right click far away", 0, 0, true, GDK_BUTTON_SECONDARY, false, true},
      {"right click within 16 px of the entries", 10, 10, false, GDK_BUTTON_SECONDARY, true, false},
      {"left click far away", 0, 0, true, GDK_BUTTON_PRIMARY, false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    resultado.reset();
    j.pressoes.clear();
    GtkWidget* m = abrir(secoesDeExemplo(), {50, 50});
    ASSERT_NE(m, nullptr);
    teste::girar(20ms);
    double x = 600, y = 450;
    if (!c.longe) {
      GtkWidget* a = achar(m, "item-a");
      int ox = 0, oy = 0, jx = 0, jy = 0;
      gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(a)), &ox, &oy);
      gdk_window_get_origin(gtk_widget_get_window(j.janela), &jx, &jy);
      int ax = 0, ay = 0;
      gtk_widget_translate_coordinates(a, gtk_widget_get_toplevel(a), 0, 0, &ax, &ay);
      // Just past the menu window's right edge, level with the entry.
      GtkWidget* topoDoMenu = gtk_widget_get_toplevel(m);
      x = ox + gtk_widget_get_allocated_width(topoDoMenu) + 4 - jx;
      y = oy + ay + c.dy - jy;
      ASSERT_TRUE(largura::dentroDoMenu(largura::retangulosDoMenuAberto(), j.naTela(x, y)));
    }
    j.clicar(x, y, c.botao);
    if (c.ficaAberto) {
      teste::girar(100ms);
      ASSERT_EQ(teste::menuDe(j.alvo), m);
      EXPECT_FALSE(resultado.has_value());
      gtk_menu_shell_cancel(GTK_MENU_SHELL(m));
    } else if (!teste::esperarAte([&] { return resultado.has_value(); }, 2000ms)) {
      ADD_FAILURE() << "the menu stayed open";
      gtk_menu_shell_cancel(GTK_MENU_SHELL(m));
    }
    esperarResultado();
    EXPECT_EQ(*resultado, std::nullopt);
    if (c.repete) {
      ASSERT_TRUE(teste::esperarAte([&] { return !j.pressoes.empty(); }, 2000ms));
      teste::girar(30ms);
      ASSERT_EQ(j.pressoes.size(), 1u);
      EXPECT_EQ(j.pressoes[0].botao, GDK_BUTTON_SECONDARY);
      EXPECT_DOUBLE_EQ(j.pressoes[0].x, x);
      EXPECT_DOUBLE_EQ(j.pressoes[0].y, y);
    } else {
      teste::girar(100ms);
      EXPECT_TRUE(j.pressoes.empty());
    }
  }
}

} // namespace
