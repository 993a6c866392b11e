// The adaptive row: side by side or stacked by the window's width, moving
// its controls as the window is resized.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "novidades/tela.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/vista/fileira.hpp"

namespace {

using namespace teste;
using zerezi::CelulaDaFileira;

TEST(CelulasDaFileira, GruposConsecutivosPorLinha) {
  auto pares = [](const std::vector<CelulaDaFileira>& c) {
    std::vector<std::pair<int, int>> r;
    for (const auto& x : c) r.emplace_back(x.coluna, x.linha);
    return r;
  };
  using P = std::vector<std::pair<int, int>>;
  EXPECT_EQ(pares(zerezi::celulasDaFileira(0, 2)), P{});
  EXPECT_EQ(pares(zerezi::celulasDaFileira(3, 1)), (P{{0, 0}, {0, 1}, {0, 2}}));
  EXPECT_EQ(pares(zerezi::celulasDaFileira(3, 2)), (P{{0, 0}, {1, 0}, {0, 1}}));
  EXPECT_EQ(pares(zerezi::celulasDaFileira(5, 3)), (P{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}));
  EXPECT_EQ(pares(zerezi::celulasDaFileira(2, 0)), (P{{0, 0}, {0, 1}}));
}

struct JanelaComFileira : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    esvaziar();
  }
  // A window `largura` wide holding a row of `n` buttons, the second one
  // twice as tall as the others.
  void abrir(int largura, int n = 2) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), largura, 400);
    for (int i = 0; i < n; ++i) {
      GtkWidget* b = gtk_button_new_with_label(("controle " + std::to_string(i)).c_str());
      gtk_widget_set_name(b, ("controle-" + std::to_string(i)).c_str());
      if (i == 1) gtk_widget_set_size_request(b, -1, 80);
      controles.push_back(b);
    }
    GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    fileira = zerezi::Fileira(controles);
    gtk_box_pack_start(GTK_BOX(coluna), fileira, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(janela), coluna);
    gtk_widget_show_all(janela);
    esperarLargura(largura);
  }
  void esperarLargura(int largura) {
    ASSERT_TRUE(esperarAte([&] {
      return gtk_widget_get_allocated_width(janela) == largura &&
             gtk_widget_get_allocated_width(fileira) == largura &&
             zerezi::colunasDaFileira(fileira) == zerezi::tela::colunas(largura) && !precisaDeLayout();
    }));
  }
  bool precisaDeLayout() const {
    for (GtkWidget* c : controles)
      if (gtk_widget_get_allocated_width(c) <= 1) return true;
    return false;
  }
  GtkAllocation de(int i) const {
    GtkAllocation a;
    gtk_widget_get_allocation(controles.at(i), &a);
    return a;
  }

  GtkWidget* janela = nullptr;
  GtkWidget* fileira = nullptr;
  std::vector<GtkWidget*> controles;
};

TEST_F(JanelaComFileira, MilPixelsFormamUmaLinhaDeDuasMetades) {
  abrir(1000);
  EXPECT_EQ(zerezi::colunasDaFileira(fileira), 2);
  const auto a = de(0), b = de(1);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.width, (1000 - 12) / 2);
  EXPECT_EQ(b.width, a.width);
  EXPECT_EQ(b.x - (a.x + a.width), 12);
  // The shorter control takes the height of the tallest of its row.
  EXPECT_EQ(a.height, b.height);
}

TEST_F(JanelaComFileira, OitocentosPixelsEmpilhamComTodaALargura) {
  abrir(800);
  EXPECT_EQ(zerezi::colunasDaFileira(fileira), 1);
  const auto a = de(0), b = de(1);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.width, 800);
  EXPECT_EQ(b.width, 800);
  EXPECT_EQ(b.y - (a.y + a.height), 12);
}

TEST_F(JanelaComFileira, MilESeiscentosDeixamATerceiraColunaVazia) {
  abrir(1600);
  EXPECT_EQ(zerezi::colunasDaFileira(fileira), 3);
  const auto a = de(0), b = de(1);
  EXPECT_EQ(a.y, b.y);
  // 1576 px shared by three: the odd pixels go to the first cells.
  EXPECT_NEAR(a.width, (1600 - 24) / 3.0, 1);
  EXPECT_NEAR(b.width, a.width, 1);
  EXPECT_GE(1600 - (b.x + b.width), 12 + (1600 - 24) / 3);
}

TEST_F(JanelaComFileira, RedimensionarMoveOsControlesEntreLinhasSemPerderOFoco) {
  abrir(1000, 3);
  gtk_widget_grab_focus(controles[2]);
  EXPECT_EQ(de(0).y, de(1).y);
  EXPECT_GT(de(2).y, de(0).y);
  gtk_window_resize(GTK_WINDOW(janela), 800, 400);
  esperarLargura(800);
  EXPECT_LT(de(0).y, de(1).y);
  EXPECT_LT(de(1).y, de(2).y);
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(janela)), controles[2]);
  gtk_window_resize(GTK_WINDOW(janela), 1600, 400);
  esperarLargura(1600);
  EXPECT_EQ(de(0).y, de(2).y);
}

TEST_F(JanelaComFileira, UmPainelSegueALarguraDaJanelaAQuePertence) {
  abrir(1000, 0);
  GtkWidget* painel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_transient_for(GTK_WINDOW(painel), GTK_WINDOW(janela));
  gtk_window_set_default_size(GTK_WINDOW(painel), 500, 300);
  GtkWidget* a = gtk_entry_new();
  GtkWidget* b = gtk_entry_new();
  GtkWidget* f = zerezi::Fileira({a, b});
  gtk_container_add(GTK_CONTAINER(painel), f);
  gtk_widget_show_all(painel);
  ASSERT_TRUE(esperarAte([&] { return gtk_widget_get_allocated_width(a) > 1 && zerezi::colunasDaFileira(f) == 2; }));
  GtkAllocation x, y;
  gtk_widget_get_allocation(a, &x);
  gtk_widget_get_allocation(b, &y);
  EXPECT_EQ(x.y, y.y);
  gtk_widget_destroy(painel);
}

TEST_F(JanelaComFileira, SemControlesUmaColunaVazia) {
  abrir(1000, 0);
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(fileira));
  EXPECT_EQ(g_list_length(filhos), 0u);
  g_list_free(filhos);
}

} // namespace
