#pragma once
// Report charts: stacked columns over a period and a ranking of bars. Both
// say "Sem dados neste período" when there is nothing to draw.
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct Coluna {
  std::string rotulo;
  std::vector<double> valores; // one per series, in series order
  std::string detalhe;         // the tooltip's second part; empty: the series' values
};

struct ItemRanking {
  std::string rotulo;
  std::string nota; // shown beside the label when not empty
  double valor = 0;
  std::string textoDoValor; // empty: the value without decimals
};

// Stacked columns scaled to the largest total, with a legend of the series
// (two or more) or the largest total, and a button that swaps the chart for
// a table ("grafico-colunas").
GtkWidget* GraficoColunas(std::vector<Coluna> colunas, std::vector<std::string> series, int altura);

// The first `maximo` rows, each with its label, note, value and a bar of its
// share of the largest value ("barras-ranking").
GtkWidget* BarrasRanking(std::vector<ItemRanking> itens, int maximo = 10);

namespace graficos {

// A value as the charts write it: whole numbers without decimals, others
// with one.
std::string numero(double valor);
double totalDaColuna(const Coluna& coluna);
// False when there are no columns or every total is 0.
bool temDados(const std::vector<Coluna>& colunas);
// The label, a line break and the detail, or one "series: value" line per
// series when the detail is empty.
std::string dicaDaColuna(const Coluna& coluna, const std::vector<std::string>& series);
std::string textoDoValor(const ItemRanking& item);
// The bar's length in a track `largura` wide: the value's share of the
// largest value, at least 3 when the largest is positive.
double comprimentoDaBarra(double valor, double maior, double largura);

} // namespace graficos

} // namespace zerezi
