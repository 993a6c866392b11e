// The report charts: how they write and scale numbers, what each column's
// tooltip says, and what the widgets show for data, for none and for more
// rows than they keep.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/ui/vista/widgets.hpp"
#include "ui/analytics/graficos/graficos.hpp"

namespace {

using zerezi::BarrasRanking;
using zerezi::Coluna;
using zerezi::GraficoColunas;
using zerezi::ItemRanking;
namespace g = zerezi::graficos;

std::vector<std::string> textosDe(GtkWidget* raiz, const std::string& nome) {
  std::vector<std::string> r;
  for (GtkWidget* w : teste::todos(raiz, [&](GtkWidget* x) { return gtk_widget_get_name(x) == nome; }))
    r.push_back(teste::textoDe(w));
  return r;
}

class Graficos : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  // Sunk into a window so that it is destroyed with it.
  GtkWidget* naJanela(GtkWidget* w) {
    janela = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(janela), w);
    gtk_widget_show_all(janela);
    return w;
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
  }
  GtkWidget* janela = nullptr;
};

TEST(NumerosDosGraficos, InteirosSemDecimaisOsOutrosComUmaEBarrasDeAoMenosTresPixels) {
  EXPECT_EQ(g::numero(12), "12");
  EXPECT_EQ(g::numero(12.0), "12");
  EXPECT_EQ(g::numero(4.25), "4.2");
  EXPECT_EQ(g::numero(-0.0), "0");
  EXPECT_EQ(g::numero(std::numeric_limits<double>::quiet_NaN()), "0");

  struct Caso {
    double valor, maior, largura, esperado;
  };
  const Caso casos[] = {
      {5, 10, 200, 100},                                        // its share of the track
      {10, 10, 200, 200},                                       // the largest fills it
      {0, 10, 200, 3},                                          // a zero still shows a stub while something is positive
      {0.1, 10, 200, 3},  {-4, 10, 200, 3}, {20, 10, 200, 200}, // never past the track
      {5, 0, 200, 0},                                           // nothing positive: no bar at all
      {0, -1, 200, 0},
  };
  for (const auto& c : casos)
    EXPECT_DOUBLE_EQ(g::comprimentoDaBarra(c.valor, c.maior, c.largura), c.esperado) << c.valor << " of " << c.maior;

  EXPECT_EQ(g::textoDoValor(ItemRanking{"a", 7.6, "", ""}), "8");
  EXPECT_EQ(g::textoDoValor(ItemRanking{"a", 7.6, "", "7,6 h"}), "7,6 h");
}

TEST(NumerosDosGraficos, ADicaDaColunaEhORotuloEODetalheOuUmaLinhaPorSerie) {
  const std::vector<std::string> series{"IA", "Equipe"};
  EXPECT_EQ(g::dicaDaColuna(Coluna{"29", {10, 4}, "2026-12-29"}, series), "29\n2026-12-29");
  EXPECT_EQ(g::dicaDaColuna(Coluna{"29", {10, 4.5}, ""}, series), "29\nIA: 10\nEquipe: 4.5");
  // A series without a value in the column reads 0.
  EXPECT_EQ(g::dicaDaColuna(Coluna{"30", {3}, ""}, series), "30\nIA: 3\nEquipe: 0");
  EXPECT_DOUBLE_EQ((Coluna{"x", {3, -2, 4}, ""}.total()), 7);
  EXPECT_FALSE(g::temDados({}));
  EXPECT_FALSE(g::temDados({Coluna{"a", {0, 0}, ""}, Coluna{"b", {}, ""}}));
  EXPECT_TRUE(g::temDados({Coluna{"a", {0, 0}, ""}, Coluna{"b", {0, 1}, ""}}));
}

TEST_F(Graficos, SemColunasOuSoComZerosDizQueNaoHaDados) {
  for (auto colunas : {std::vector<Coluna>{}, std::vector<Coluna>{{"1", {0, 0}, ""}, {"2", {0, 0}, ""}}}) {
    GtkWidget* grafico = naJanela(GraficoColunas(colunas, {"IA", "Equipe"}, 150));
    EXPECT_EQ(teste::textoDe(teste::achar(grafico, "grafico-sem-dados")), "Sem dados neste período");
    EXPECT_EQ(teste::achar(grafico, "grafico-colunas-alternar"), nullptr);
    EXPECT_EQ(teste::achar(grafico, "grafico-colunas-desenho"), nullptr);
    gtk_widget_destroy(janela);
    janela = nullptr;
  }
}

TEST_F(Graficos, DuasSeriesTemLegendaUmaMostraOMaximoEOBotaoTrocaGraficoETabela) {
  GtkWidget* dois =
      naJanela(GraficoColunas({{"29", {10, 4}, "2026-12-29"}, {"30", {12, 6}, "2026-12-30"}}, {"IA", "Equipe"}, 150));
  EXPECT_EQ(textosDe(dois, "grafico-colunas-serie"), (std::vector<std::string>{"IA", "Equipe"}));
  EXPECT_EQ(teste::achar(dois, "grafico-colunas-maximo"), nullptr);
  GtkWidget* desenho = teste::achar(dois, "grafico-colunas-desenho");
  ASSERT_NE(desenho, nullptr);
  EXPECT_EQ(gtk_widget_get_allocated_height(desenho), 150);
  EXPECT_TRUE(gtk_widget_get_has_tooltip(desenho));

  GtkWidget* alternar = teste::achar(dois, "grafico-colunas-alternar");
  GtkWidget* tabela = teste::achar(dois, "grafico-colunas-tabela");
  EXPECT_EQ(teste::textoDe(alternar), "Ver tabela");
  EXPECT_FALSE(gtk_widget_get_child_visible(tabela));
  gtk_button_clicked(GTK_BUTTON(alternar));
  EXPECT_EQ(teste::textoDe(alternar), "Ver gráfico");
  EXPECT_TRUE(gtk_widget_get_child_visible(tabela));
  auto celula = [tabela](int coluna, int linha) {
    return teste::textoDe(gtk_grid_get_child_at(GTK_GRID(tabela), coluna, linha));
  };
  EXPECT_EQ(celula(1, 0), "IA");
  EXPECT_EQ(celula(2, 0), "Equipe");
  EXPECT_EQ(celula(0, 1), "29");
  EXPECT_EQ(celula(1, 1), "10");
  EXPECT_EQ(celula(2, 2), "6");
  gtk_button_clicked(GTK_BUTTON(alternar));
  EXPECT_EQ(teste::textoDe(alternar), "Ver tabela");
  EXPECT_TRUE(gtk_widget_get_child_visible(desenho));
  EXPECT_EQ(teste::controlesMalNomeados(dois), std::vector<std::string>{});
  gtk_widget_destroy(janela);

  GtkWidget* um = naJanela(GraficoColunas({{"a", {3}, ""}, {"b", {8.5}, ""}}, {"Conversas"}, 100));
  EXPECT_EQ(teste::textoDe(teste::achar(um, "grafico-colunas-maximo")), "máximo 8.5");
  EXPECT_EQ(teste::achar(um, "grafico-colunas-serie"), nullptr);
}

TEST_F(Graficos, ORankingMostraAsPrimeirasDezLinhasComNotaEValor) {
  std::vector<ItemRanking> itens;
  for (int i = 0; i < 12; ++i)
    itens.push_back(
        ItemRanking{"motivo " + std::to_string(i), 12.0 - i, i == 0 ? "mais comum" : "", i == 1 ? "onze" : ""});
  GtkWidget* ranking = naJanela(BarrasRanking(itens));
  const auto linhas =
      teste::todos(ranking, [](GtkWidget* x) { return std::string(gtk_widget_get_name(x)) == "barras-ranking-linha"; });
  ASSERT_EQ(linhas.size(), 10u);
  EXPECT_EQ(teste::textoDe(teste::achar(linhas[0], "barras-ranking-rotulo")), "motivo 0");
  EXPECT_EQ(teste::textoDe(teste::achar(linhas[0], "barras-ranking-nota")), "mais comum");
  EXPECT_EQ(teste::textoDe(teste::achar(linhas[0], "barras-ranking-valor")), "12");
  EXPECT_EQ(teste::achar(linhas[1], "barras-ranking-nota"), nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(linhas[1], "barras-ranking-valor")), "onze");
  EXPECT_EQ(teste::textoDe(teste::achar(linhas[9], "barras-ranking-rotulo")), "motivo 9");
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(linhas[0])), "motivo 0 (mais comum): 12");
  gtk_widget_destroy(janela);

  GtkWidget* vazio = naJanela(BarrasRanking({}));
  EXPECT_EQ(teste::textoDe(teste::achar(vazio, "grafico-sem-dados")), "Sem dados neste período");
  EXPECT_EQ(teste::achar(vazio, "barras-ranking-linha"), nullptr);
}

} // namespace
