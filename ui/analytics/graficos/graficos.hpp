#pragma once
// The charts of the analytics pages and of the attendant's reports: stacked
// columns with a table view, ranking bars, a sortable table over the
// service's rows and a grid of key figures. The views fetch nothing; what a
// person chose (table or chart, the sorted column) lives in a state the
// caller may keep across redraws.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkRGBA GdkRGBA;

namespace zerezi {

struct Coluna {
  std::string rotulo;
  std::vector<double> valores; // one per series, in series order
  std::string dica;            // replaces the tooltip's value lines when not empty
  double total() const;
};

struct ItemRanking {
  std::string rotulo;
  double valor = 0;
  std::string detalhe;    // shown after the label when not empty
  std::string valorTexto; // empty: the value rounded to a whole number
};

// A column's sort key: numbers by value, texts by character codes.
using ChaveDeOrdem = std::variant<double, std::string>;

struct ColunaTabela {
  std::string titulo; // a source text; the table translates it
  std::function<ChaveDeOrdem(const nlohmann::json&)> ordenarPor;
  std::function<GtkWidget*(const nlohmann::json&)> celula;
  bool numerica = false;
};

struct Kpi {
  std::string rotulo; // a source text; the card translates it
  std::string valor;  // already written by the caller
  nlohmann::json comparacao = nlohmann::json::object(); // "variacao", "anterior"
  std::string detalhe;
  bool subirEhBom = true;
  std::string chave; // the card's widget name when not empty
};

using FormatoDoValor = std::function<std::string(double)>;

// What a person chose in a view; keep one per view to keep the choice when
// the page redraws with new data.
struct EstadoDoGrafico {
  bool verTabela = false;
};
struct EstadoDaTabela {
  std::optional<std::size_t> colunaOrdenada;
  bool crescente = false;
};

// Stacked columns scaled to the largest total ("grafico-colunas"); `series`
// empty or one name is a single-series chart. `formato` writes values
// (tooltips, table, heading); without it the charts' own number format.
GtkWidget* GraficoColunas(std::vector<Coluna> colunas, std::vector<std::string> series, int altura,
                          FormatoDoValor formato = {}, std::shared_ptr<EstadoDoGrafico> estado = {});

// The first ten items, in the given order ("barras-ranking").
GtkWidget* BarrasRanking(std::vector<ItemRanking> itens);

// The rows as received until a header is clicked; named `chave`; `vazio`
// (translated) alone when there are no rows.
GtkWidget* TabelaOrdenavel(std::vector<ColunaTabela> colunas, std::vector<nlohmann::json> linhas, std::string chave,
                           std::string vazio, std::shared_ptr<EstadoDaTabela> estado = {});

// Key-figure cards, 4 a row from 1000 px, 3 from 640, else 2.
GtkWidget* GradeKpi(std::vector<Kpi> kpis);

// Series colour `i` (mod 3) for the theme of `contexto` (light or dark).
GdkRGBA corDaSerie(GtkWidget* contexto, int i);

// "novo no período", "= 0%", "▲ 12%", "▼ 3,5%" or "" (no "variacao").
std::string textoVariacao(const nlohmann::json& variacao, const nlohmann::json& anterior);

namespace graficos {

// A value as the charts write it without a format: whole numbers bare, others
// with one decimal and a point.
std::string numero(double valor);
// False when there are no columns or every total is 0.
bool temDados(const std::vector<Coluna>& colunas);
// The label, a line break and the detail, or one "series: value" line per value.
std::string dicaDaColuna(const Coluna& coluna, const std::vector<std::string>& series,
                         const FormatoDoValor& formato = {});
std::string textoDoValor(const ItemRanking& item);
// The bar's length in a track `largura` wide: the value's share of the
// largest value, at least 3 when the largest is positive.
double comprimentoDaBarra(double valor, double maior, double largura);
// Slot and bar of a column in a chart `largura` wide.
double larguraDaBarra(double largura, std::size_t colunas);
// Cards in a row of a KPI grid `largura` wide.
int cartoesPorLinha(int largura);
// The rows in the order the table shows them.
std::vector<std::size_t> ordemDasLinhas(const std::vector<ColunaTabela>& colunas,
                                        const std::vector<nlohmann::json>& linhas, const EstadoDaTabela& estado);

} // namespace graficos

} // namespace zerezi
