// The report charts: how they write and scale numbers, what each column's
// tooltip says, what they draw (bar heights, widths and colours read back
// from the pixels), how the table sorts and how the key figures flow.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/analytics/formatos/analytics_formatos.hpp"
#include "ui/analytics/graficos/graficos.hpp"
#include "ui/vista/estilo_local.hpp"

namespace {

using nlohmann::json;
using zerezi::BarrasRanking;
using zerezi::Coluna;
using zerezi::ColunaTabela;
using zerezi::GradeKpi;
using zerezi::GraficoColunas;
using zerezi::ItemRanking;
using zerezi::Kpi;
using zerezi::TabelaOrdenavel;
namespace g = zerezi::graficos;

const zerezi::FormatoDoValor kCompacto = [](double v) { return zerezi::analytics_formatos::compacto(v); };
const zerezi::FormatoDoValor kDolares = [](double v) { return zerezi::analytics_formatos::dolares(v); };

std::vector<std::string> textosDe(GtkWidget* raiz, const std::string& nome) {
  std::vector<std::string> r;
  for (GtkWidget* w : teste::todos(raiz, [&](GtkWidget* x) { return gtk_widget_get_name(x) == nome; }))
    r.push_back(teste::textoDe(w));
  return r;
}

// A widget's own drawing, read back pixel by pixel.
struct Pixels {
  explicit Pixels(GtkWidget* w)
      : largura(gtk_widget_get_allocated_width(w)), altura(gtk_widget_get_allocated_height(w)),
        s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, largura, altura)) {
    cairo_t* cr = cairo_create(s);
    gtk_widget_draw(w, cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
  }
  ~Pixels() { cairo_surface_destroy(s); }
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;
  guint32 em(int x, int y) const {
    const unsigned char* d = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4;
    return guint32(d[3]) << 24 | guint32(d[2]) << 16 | guint32(d[1]) << 8 | d[0];
  }
  bool cheio(int x, int y) const { return (em(x, y) >> 24) > 200; }
  // Filled pixels up from the bottom edge in column x, through gaps.
  int alturaEm(int x) const {
    int topo = altura;
    for (int y = altura - 1; y >= 0; --y)
      if (cheio(x, y)) topo = y;
    return altura - topo;
  }
  int larguraNaLinha(int y) const {
    int n = 0;
    for (int x = 0; x < largura; ++x) n += cheio(x, y);
    return n;
  }
  int largura, altura;
  cairo_surface_t* s;
};

constexpr guint32 kAzul = 0xFF2A78D6, kLaranja = 0xFFEB6834;

class Graficos : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override { zerezi::Idioma::aplicar("pt"); }
  // Sunk into a window `largura` wide so that it is destroyed with it.
  GtkWidget* naJanela(GtkWidget* w, int largura = 400) {
    if (janela) gtk_widget_destroy(janela);
    janela = gtk_offscreen_window_new();
    gtk_widget_set_size_request(w, largura, -1);
    gtk_container_add(GTK_CONTAINER(janela), w);
    gtk_widget_show_all(janela);
    EXPECT_TRUE(teste::esperarAte([&] { return gtk_widget_get_allocated_width(w) == largura; }));
    return w;
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    zerezi::Idioma::aplicar("pt");
  }
  GtkWidget* janela = nullptr;
};

TEST(NumerosDosGraficos, ValoresBarrasECartoesPorLargura) {
  EXPECT_EQ(g::numero(12), "12");
  EXPECT_EQ(g::numero(4.25), "4.2");
  EXPECT_EQ(g::numero(12.56), "12.6");
  EXPECT_EQ(g::numero(-0.0), "0");
  EXPECT_EQ(g::numero(std::numeric_limits<double>::quiet_NaN()), "0");

  struct Barra {
    double valor, maior, largura, esperado;
  };
  const Barra barras[] = {
      {5, 10, 200, 100}, {10, 10, 200, 200}, {0, 10, 200, 3}, {0.1, 10, 200, 3},
      {-4, 10, 200, 3},  {20, 10, 200, 200}, {5, 0, 200, 0},  {0, -1, 200, 0},
  };
  for (const auto& c : barras)
    EXPECT_DOUBLE_EQ(g::comprimentoDaBarra(c.valor, c.maior, c.largura), c.esperado) << c.valor << " of " << c.maior;

  struct Coluna_ {
    double largura;
    std::size_t colunas;
    double barra;
  };
  const Coluna_ colunas[] = {{400, 80, 3}, {400, 4, 22}, {400, 200, 2}, {400, 1000, 2}, {30, 1, 22}, {10, 1, 8}};
  for (const auto& c : colunas)
    EXPECT_DOUBLE_EQ(g::larguraDaBarra(c.largura, c.colunas), c.barra) << c.colunas << " in " << c.largura;

  for (auto [largura, cartoes] : {std::pair{320, 2}, {639, 2}, {640, 3}, {999, 3}, {1000, 4}, {1600, 4}})
    EXPECT_EQ(g::cartoesPorLinha(largura), cartoes) << largura;

  EXPECT_EQ(g::textoDoValor(ItemRanking{"a", 7.6, "", ""}), "8");
  EXPECT_EQ(g::textoDoValor(ItemRanking{"a", 7.6, "", "7,6 h"}), "7,6 h");
}

TEST(NumerosDosGraficos, DicaDaColunaTotalEDados) {
  const std::vector<std::string> series{"IA", "Equipe"};
  EXPECT_EQ(g::dicaDaColuna(Coluna{"29", {10, 4}, "2026-12-29"}, series), "29\n2026-12-29");
  EXPECT_EQ(g::dicaDaColuna(Coluna{"29", {10, 4.5}, ""}, series), "29\nIA: 10\nEquipe: 4.5");
  // One line per value; a value without a series name is bare.
  EXPECT_EQ(g::dicaDaColuna(Coluna{"30", {3}, ""}, series), "30\nIA: 3");
  EXPECT_EQ(g::dicaDaColuna(Coluna{"1", {7}, ""}, {}), "1\n7");
  EXPECT_EQ(g::dicaDaColuna(Coluna{"1", {7}, ""}, {"Conversas"}), "1\nConversas: 7");
  EXPECT_EQ(g::dicaDaColuna(Coluna{"1", {1234.5}, ""}, {}, kDolares),
            "1\nUS$ 1.234,50");
  // The plain sum: a negative value lowers it.
  EXPECT_DOUBLE_EQ((Coluna{"x", {3, -2, 4}, ""}.total()), 5);
  EXPECT_DOUBLE_EQ((Coluna{"x", {}, ""}.total()), 0);
  EXPECT_FALSE(g::temDados({}));
  EXPECT_FALSE(g::temDados({Coluna{"a", {0, 0}, ""}, Coluna{"b", {}, ""}, Coluna{"c", {-1, 1}, ""}}));
  EXPECT_TRUE(g::temDados({Coluna{"a", {0, 0}, ""}, Coluna{"b", {0, 1}, ""}}));
}

TEST(NumerosDosGraficos, TextoDaVariacao) {
  struct Caso {
    json variacao, anterior;
    const char *pt, *en;
  };
  const Caso casos[] = {
      {json(), 10, "", ""},
      {50, 0, "novo no período", "new in the period"},
      {50, json(), "novo no período", "new in the period"},
      {0, 10, "= 0%", "= 0%"},
      {0, 0, "= 0%", "= 0%"},
      {12.4, 100, "▲ 12%", "▲ 12%"},
      {-3.46, 100, "▼ 3,5%", "▼ 3.5%"},
      {-3.46, 0, "▼ 3,5%", "▼ 3.5%"},
      {9.96, 5, "▲ 10,0%", "▲ 10.0%"},
      {1250, 5, "▲ 1.250%", "▲ 1,250%"},
      {"12", 5, "= 0%", "= 0%"}, // outside the format: read as 0
  };
  for (const char* idioma : {"pt", "en"}) {
    zerezi::Idioma::aplicar(idioma);
    for (const Caso& c : casos)
      EXPECT_EQ(zerezi::textoVariacao(c.variacao, c.anterior), std::string(idioma) == "pt" ? c.pt : c.en)
          << idioma << " " << c.variacao.dump() << " " << c.anterior.dump();
  }
  zerezi::Idioma::aplicar("es");
  EXPECT_EQ(zerezi::textoVariacao(-3.46, 100), "▼ 3,5%");
  zerezi::Idioma::aplicar("pt");
}

TEST_F(Graficos, ColunasTemAlturaProporcionalLarguraDeSlotEEmpilhamComVao) {
  // 4 columns in 400 px: slots of 100, bars of 22 from x = 39; 150 px for the maximum.
  GtkWidget* grafico = naJanela(GraficoColunas({{"a", {6, 4}, ""}, {"b", {3, 0}, ""}, {"c", {0.001, 0}, ""},
                                                {"d", {-5, 5}, ""}},
                                               {"IA", "Equipe"}, 156));
  GtkWidget* area = teste::achar(grafico, "grafico-colunas-desenho");
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(gtk_widget_get_allocated_height(area), 156);
  Pixels px(area);
  EXPECT_EQ(px.alturaEm(50), 90 + 2 + 60); // two segments and the gap between them
  EXPECT_EQ(px.em(50, 155), kAzul);        // series 0 at the bottom
  EXPECT_EQ(px.em(50, 156 - 90 - 1), 0u);  // the 2 px gap
  EXPECT_EQ(px.em(50, 156 - 90 - 3), kLaranja);
  EXPECT_EQ(px.alturaEm(150), 45);
  EXPECT_EQ(px.alturaEm(250), 2); // a tiny value still shows
  EXPECT_EQ(px.alturaEm(350), 75);
  EXPECT_EQ(px.em(350, 155), kLaranja); // nothing for the negative value below it
  EXPECT_EQ(px.larguraNaLinha(155), 4 * 22);
  EXPECT_TRUE(px.cheio(39, 150));
  EXPECT_FALSE(px.cheio(38, 150));
  EXPECT_TRUE(px.cheio(60, 150));
  EXPECT_FALSE(px.cheio(61, 150));
  // The top corners are rounded, the bottom ones square.
  EXPECT_FALSE(px.cheio(39, 156 - 152));
  EXPECT_TRUE(px.cheio(50, 156 - 152));
  EXPECT_TRUE(px.cheio(39, 155));

  // 80 columns in 400 px: 5 px slots and 3 px bars.
  std::vector<Coluna> muitas;
  for (int i = 0; i < 80; ++i) muitas.push_back(Coluna{std::to_string(i), {double(i + 1)}, ""});
  GtkWidget* denso = naJanela(GraficoColunas(muitas, {}, 106));
  Pixels px2(teste::achar(denso, "grafico-colunas-desenho"));
  EXPECT_EQ(px2.larguraNaLinha(105), 80 * 3);
  EXPECT_EQ(px2.alturaEm(5 * 79 + 2), 100);
  EXPECT_EQ(px2.alturaEm(5 * 39 + 2), 50);
}

TEST_F(Graficos, SemDadosCaixaDe60SemBotaoNemEixo) {
  struct Caso {
    std::vector<Coluna> colunas;
    std::vector<std::string> series;
  };
  const Caso casos[] = {{{}, {"IA", "Equipe"}}, {{{"1", {0, 0}, ""}, {"2", {0, 0}, ""}}, {"IA", "Equipe"}},
                        {{{"1", {0}, ""}}, {"Conversas"}}, {{}, {}}};
  for (const Caso& c : casos) {
    GtkWidget* grafico = naJanela(GraficoColunas(c.colunas, c.series, 150));
    EXPECT_EQ(teste::textoDe(teste::achar(grafico, "grafico-sem-dados")), "Sem dados neste período");
    EXPECT_EQ(gtk_widget_get_allocated_height(teste::achar(grafico, "grafico-colunas-vazio")), 60);
    EXPECT_EQ(teste::achar(grafico, "grafico-colunas-alternar"), nullptr);
    EXPECT_EQ(teste::achar(grafico, "grafico-colunas-desenho"), nullptr);
    EXPECT_EQ(teste::achar(grafico, "grafico-colunas-eixo"), nullptr);
    if (c.series.size() >= 2) {
      EXPECT_EQ(textosDe(grafico, "grafico-colunas-serie"), c.series);
    } else {
      EXPECT_EQ(teste::textoDe(teste::achar(grafico, "grafico-colunas-maximo")), "");
    }
  }
}

TEST_F(Graficos, EixoPrimeiroMeioEUltimoEONomeAcessivel) {
  struct Caso {
    int colunas;
    std::vector<std::string> rotulos;
  };
  const Caso casos[] = {{1, {"c0", "", "c0"}}, {2, {"c0", "", "c1"}}, {3, {"c0", "c1", "c2"}}, {6, {"c0", "c3", "c5"}}};
  for (const Caso& c : casos) {
    std::vector<Coluna> colunas;
    for (int i = 0; i < c.colunas; ++i) colunas.push_back(Coluna{"c" + std::to_string(i), {double(i + 1)}, ""});
    GtkWidget* grafico = naJanela(GraficoColunas(colunas, {}, 150));
    EXPECT_EQ(textosDe(grafico, "grafico-colunas-eixo-rotulo"), c.rotulos) << c.colunas;
  }
  GtkWidget* grafico =
      naJanela(GraficoColunas({{"a", {1234}, ""}, {"b", {200}, ""}}, {}, 150, kCompacto));
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(teste::achar(grafico, "grafico-colunas-desenho"))),
               "Gráfico: 2 colunas, máximo 1.234");
  EXPECT_EQ(teste::textoDe(teste::achar(grafico, "grafico-colunas-maximo")), "máximo 1.234");
}

TEST_F(Graficos, TabelaDasColunasSoComTotalPositivoEAEscolhaSobreviveAoRedesenho) {
  auto estado = std::make_shared<zerezi::EstadoDoGrafico>();
  const std::vector<Coluna> colunas{{"29", {10, 4}, "2026-12-29"}, {"30", {0, 0}, ""}, {"31", {12, 6.5}, ""}};
  GtkWidget* grafico = naJanela(GraficoColunas(colunas, {"IA", "Equipe"}, 150, {}, estado));
  GtkWidget* alternar = teste::achar(grafico, "grafico-colunas-alternar");
  // The table is made only once asked for.
  EXPECT_EQ(teste::achar(grafico, "grafico-colunas-tabela"), nullptr);
  EXPECT_EQ(teste::textoDe(alternar), "Ver tabela");
  gtk_button_clicked(GTK_BUTTON(alternar));
  EXPECT_TRUE(estado->verTabela);
  GtkWidget* tabela = teste::achar(grafico, "grafico-colunas-tabela");
  ASSERT_NE(tabela, nullptr);
  EXPECT_TRUE(gtk_widget_get_child_visible(gtk_widget_get_parent(gtk_widget_get_parent(tabela))));
  EXPECT_EQ(teste::textoDe(alternar), "Ver gráfico");
  auto celulas = [](GtkWidget* t) {
    std::vector<std::string> r;
    for (int linha = 0; gtk_grid_get_child_at(GTK_GRID(t), 0, linha); ++linha) {
      std::string l;
      for (int c = 0; GtkWidget* w = gtk_grid_get_child_at(GTK_GRID(t), c, linha); ++c)
        l += (c ? "|" : "") + teste::textoDe(w);
      r.push_back(l);
    }
    return r;
  };
  EXPECT_EQ(celulas(tabela), (std::vector<std::string>{"Data|IA|Equipe", "29|10|4", "31|12|6.5"}));

  // Rebuilt with new data and the same state: still the table.
  GtkWidget* outro =
      naJanela(GraficoColunas({{"1", {2000}, ""}, {"2", {0}, ""}}, {}, 150, kCompacto, estado));
  GtkWidget* tabela2 = teste::achar(outro, "grafico-colunas-tabela");
  EXPECT_TRUE(gtk_widget_get_child_visible(gtk_widget_get_parent(gtk_widget_get_parent(tabela2))));
  EXPECT_EQ(celulas(tabela2), (std::vector<std::string>{"Data|Valor", "1|2.000"}));
  gtk_button_clicked(GTK_BUTTON(teste::achar(outro, "grafico-colunas-alternar")));
  EXPECT_FALSE(estado->verTabela);
  EXPECT_TRUE(gtk_widget_get_child_visible(teste::achar(outro, "grafico-colunas-desenho")));
  EXPECT_EQ(teste::controlesMalNomeados(outro), std::vector<std::string>{});
}

TEST_F(Graficos, RankingDezPrimeirasComBarraProporcional) {
  std::vector<ItemRanking> itens;
  for (int i = 0; i < 12; ++i)
    itens.push_back(ItemRanking{"motivo " + std::to_string(i), i == 0 ? 5.0 : 10.0 - i, i == 0 ? "mais comum" : "",
                                i == 1 ? "nove" : ""});
  itens[11].valor = 500; // past the first ten: neither shown nor in the scale
  GtkWidget* ranking = naJanela(BarrasRanking(itens), 300);
  const auto linhas =
      teste::todos(ranking, [](GtkWidget* x) { return std::string(gtk_widget_get_name(x)) == "barras-ranking-linha"; });
  ASSERT_EQ(linhas.size(), 10u);
  EXPECT_EQ(teste::textoDe(teste::achar(linhas[0], "barras-ranking-rotulo")), "motivo 0  mais comum");
  EXPECT_EQ(teste::textoDe(teste::achar(linhas[0], "barras-ranking-valor")), "5");
  EXPECT_EQ(teste::textoDe(teste::achar(linhas[1], "barras-ranking-rotulo")), "motivo 1");
  EXPECT_EQ(teste::textoDe(teste::achar(linhas[1], "barras-ranking-valor")), "nove");
  EXPECT_EQ(teste::textoDe(teste::achar(linhas[9], "barras-ranking-rotulo")), "motivo 9");
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(linhas[0])), "motivo 0 (mais comum): 5");
  auto largura = [](GtkWidget* linha) {
    GtkWidget* barra = teste::achar(linha, "barras-ranking-barra");
    EXPECT_EQ(gtk_widget_get_allocated_height(barra), 6);
    Pixels px(barra);
    EXPECT_EQ(px.larguraNaLinha(3) == 0 || px.em(1, 3) == kAzul, true);
    return px.larguraNaLinha(3);
  };
  // The largest of the ten is 9 (motivo 1).
  EXPECT_EQ(largura(linhas[1]), 300);
  EXPECT_NEAR(largura(linhas[0]), 300 * 5 / 9.0, 1);
  EXPECT_NEAR(largura(linhas[4]), 300 * 6 / 9.0, 1);

  GtkWidget* zeros = naJanela(BarrasRanking({{"a", 0, "", ""}, {"b", 0, "", ""}}), 300);
  for (GtkWidget* barra : teste::todos(zeros, [](GtkWidget* x) {
         return std::string(gtk_widget_get_name(x)) == "barras-ranking-barra";
       }))
    EXPECT_EQ(Pixels(barra).larguraNaLinha(3), 0);
  EXPECT_EQ(textosDe(zeros, "barras-ranking-valor"), (std::vector<std::string>{"0", "0"}));

  GtkWidget* vazio = naJanela(BarrasRanking({}));
  EXPECT_EQ(teste::textoDe(teste::achar(vazio, "grafico-sem-dados")), "Sem dados neste período");
  EXPECT_EQ(teste::achar(vazio, "barras-ranking-linha"), nullptr);
}

GtkWidget* celulaDeTexto(const std::string& s) {
  GtkWidget* l = gtk_label_new(s.c_str());
  gtk_widget_set_name(l, "celula");
  return l;
}

std::vector<ColunaTabela> colunasDeTeste() {
  return {
      {"Nome", [](const json& l) { return zerezi::ChaveDeOrdem(l.value("nome", "")); },
       [](const json& l) { return celulaDeTexto(l.value("nome", "")); }, false},
      {"Tokens", [](const json& l) { return zerezi::ChaveDeOrdem(l.value("tokens", 0.0)); },
       [](const json& l) { return celulaDeTexto(zerezi::analytics_formatos::inteiro(l.value("tokens", json()))); }, true},
  };
}

TEST_F(Graficos, TabelaOrdenaPorCadaColunaEGuardaAEscolha) {
  const std::vector<json> linhas{{{"nome", "b"}, {"tokens", 30}},
                                 {{"nome", "a"}, {"tokens", 5}},
                                 {{"nome", "C"}, {"tokens", 1200}},
                                 {{"nome", "á"}, {"tokens", 40}}};
  auto estado = std::make_shared<zerezi::EstadoDaTabela>();
  GtkWidget* tabela = naJanela(TabelaOrdenavel(colunasDeTeste(), linhas, "tabela-top", "Nada", estado));
  EXPECT_STREQ(gtk_widget_get_name(tabela), "tabela-top");
  GtkWidget* grade = teste::achar(tabela, "tabela-ordenavel-grade");
  auto coluna = [&](int c) {
    std::vector<std::string> r;
    for (int l = 1; GtkWidget* w = gtk_grid_get_child_at(GTK_GRID(grade), c, l); ++l) r.push_back(teste::textoDe(w));
    return r;
  };
  auto cabecalho = [&](int c) { return gtk_grid_get_child_at(GTK_GRID(grade), c, 0); };
  using V = std::vector<std::string>;
  EXPECT_EQ(coluna(0), (V{"b", "a", "C", "á"}));
  EXPECT_EQ(teste::textoDe(cabecalho(1)), "Tokens");

  struct Clique {
    int coluna;
    const char* cabecalho;
    V nomes;
  };
  const Clique cliques[] = {
      {1, "Tokens ▲", {"a", "b", "á", "C"}}, {1, "Tokens ▼", {"C", "á", "b", "a"}}, {1, "Tokens ▲", {"a", "b", "á", "C"}},
      {0, "Nome ▲", {"C", "a", "b", "á"}},   {0, "Nome ▼", {"á", "b", "a", "C"}},
  };
  for (const Clique& c : cliques) {
    gtk_button_clicked(GTK_BUTTON(cabecalho(c.coluna)));
    EXPECT_EQ(teste::textoDe(cabecalho(c.coluna)), c.cabecalho);
    EXPECT_EQ(teste::textoDe(cabecalho(1 - c.coluna)), c.coluna ? "Nome" : "Tokens");
    EXPECT_EQ(coluna(0), c.nomes) << c.cabecalho;
  }
  EXPECT_EQ(coluna(1), (V{"40", "30", "5", "1.200"}));
  // The numeric column's cells lean right.
  EXPECT_EQ(gtk_widget_get_halign(gtk_grid_get_child_at(GTK_GRID(grade), 1, 1)), GTK_ALIGN_END);
  // The caller's rows keep their order; a rebuild keeps the sort.
  EXPECT_EQ(linhas[0]["nome"], "b");
  GtkWidget* outra = naJanela(TabelaOrdenavel(colunasDeTeste(), linhas, "tabela-top", "Nada", estado));
  grade = teste::achar(outra, "tabela-ordenavel-grade");
  EXPECT_EQ(coluna(0), (V{"á", "b", "a", "C"}));
  EXPECT_EQ(teste::controlesMalNomeados(outra), std::vector<std::string>{});

  GtkWidget* vazia = naJanela(TabelaOrdenavel(colunasDeTeste(), {}, "tabela-compras", "Nenhuma compra.", {}));
  EXPECT_STREQ(gtk_widget_get_name(vazia), "tabela-compras");
  EXPECT_EQ(teste::textoDe(vazia), "Nenhuma compra.");
  EXPECT_EQ(teste::achar(vazia, "tabela-ordenavel-grade"), nullptr);
}

// Thousands of rows: a list that draws only what is in view, the same
// order and texts, its headers sorting the same way.
TEST_F(Graficos, TabelaLongaOrdenaAListaSemMontarUmWidgetPorCelula) {
  std::vector<json> linhas;
  for (int i = 0; i < 1000; ++i)
    linhas.push_back({{"nome", "conta " + std::to_string((i * 7) % 1000)}, {"tokens", (i * 389) % 1000}});
  auto estado = std::make_shared<zerezi::EstadoDaTabela>();
  GtkWidget* tabela = naJanela(TabelaOrdenavel(colunasDeTeste(), linhas, "tabela-top", "Nada", estado), 600);
  GtkWidget* lista = teste::achar(tabela, "tabela-ordenavel-lista");
  ASSERT_NE(lista, nullptr);
  EXPECT_EQ(teste::achar(tabela, "tabela-ordenavel-grade"), nullptr);
  GtkTreeView* tv = GTK_TREE_VIEW(lista);
  auto celula = [&](int linha, int coluna) {
    GtkTreeModel* m = gtk_tree_view_get_model(tv);
    GtkTreeIter it;
    if (!gtk_tree_model_iter_nth_child(m, &it, nullptr, linha)) return std::string("?");
    GtkTreeViewColumn* c = gtk_tree_view_get_column(tv, coluna);
    gtk_tree_view_column_cell_set_cell_data(c, m, &it, FALSE, FALSE);
    GList* rs = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(c));
    gchar* texto = nullptr;
    g_object_get(rs->data, "text", &texto, nullptr);
    g_list_free(rs);
    std::string r = texto ? texto : "";
    g_free(texto);
    return r;
  };
  auto titulo = [&](int c) { return std::string(gtk_tree_view_column_get_title(gtk_tree_view_get_column(tv, c))); };
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(tv), nullptr), 1000);
  EXPECT_EQ(celula(0, 0), "conta 0");
  EXPECT_EQ(celula(1, 0), "conta 7");
  EXPECT_EQ(celula(1, 1), "389");
  EXPECT_EQ(titulo(1), "Tokens");

  gtk_tree_view_column_clicked(gtk_tree_view_get_column(tv, 1));
  EXPECT_EQ(titulo(1), "Tokens ▲");
  EXPECT_EQ(celula(0, 1), "0");
  EXPECT_EQ(celula(999, 1), "999");
  gtk_tree_view_column_clicked(gtk_tree_view_get_column(tv, 1));
  EXPECT_EQ(titulo(1), "Tokens ▼");
  EXPECT_EQ(celula(0, 1), "999");
  gtk_tree_view_column_clicked(gtk_tree_view_get_column(tv, 0));
  EXPECT_EQ(titulo(0), "Nome ▲");
  EXPECT_EQ(titulo(1), "Tokens");
  EXPECT_EQ(celula(0, 0), "conta 0");
  EXPECT_EQ(celula(1, 0), "conta 1");
  EXPECT_EQ(celula(2, 0), "conta 10");
  EXPECT_EQ(estado->colunaOrdenada, 0u);
  EXPECT_TRUE(estado->crescente);
}

TEST_F(Graficos, EmInglesCadaControleTemNomeNoIdioma) {
  zerezi::Idioma::aplicar("en");
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(caixa), GraficoColunas({{"1", {3, 4}, ""}, {"2", {1, 0}, ""}}, {"AI", "Team"}, 150), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), GraficoColunas({{"1", {3}, ""}}, {}, 150), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa),
                     TabelaOrdenavel(colunasDeTeste(), {{{"nome", "a"}, {"tokens", 1}}}, "tabela-top", "None", {}), FALSE,
                     FALSE, 0);
  naJanela(caixa, 600);
  EXPECT_EQ(teste::controlesMalNomeados(caixa), std::vector<std::string>{});
  EXPECT_EQ(teste::textoDe(teste::achar(caixa, "grafico-colunas-alternar")), "View table");
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(teste::achar(caixa, "grafico-colunas-desenho"))),
               "Chart: 2 columns, at most 7");
}

TEST_F(Graficos, CartoesKpiPorLinhaConformeALargura) {
  std::vector<Kpi> kpis;
  for (int i = 0; i < 7; ++i) kpis.push_back(Kpi{"Contas", std::to_string(i), json::object(), "", true, ""});
  for (auto [largura, porLinha] : {std::pair{639, 2}, {640, 3}, {999, 3}, {1000, 4}}) {
    GtkWidget* grade = naJanela(GradeKpi(kpis), largura);
    const auto cartoes =
        teste::todos(grade, [](GtkWidget* x) { return GTK_IS_FLOW_BOX_CHILD(x); });
    ASSERT_EQ(cartoes.size(), 7u);
    auto naPrimeiraLinha = [&] {
      GtkAllocation a0;
      gtk_widget_get_allocation(cartoes[0], &a0);
      int n = 0;
      for (GtkWidget* c : cartoes) {
        GtkAllocation a;
        gtk_widget_get_allocation(c, &a);
        n += a.y == a0.y;
      }
      return n;
    };
    EXPECT_TRUE(teste::esperarAte([&] { return naPrimeiraLinha() == porLinha; })) << largura << ": " << naPrimeiraLinha();
    GtkAllocation a0, a1;
    gtk_widget_get_allocation(cartoes[0], &a0);
    gtk_widget_get_allocation(cartoes[1], &a1);
    EXPECT_NEAR(a0.width, (largura - 10 * (porLinha - 1)) / porLinha, 1) << largura;
    EXPECT_NEAR(a1.x - a0.x - a0.width, 10, 1) << largura;
  }
}

TEST_F(Graficos, CartaoKpiVariacaoComTomDicaEChave) {
  struct Caso {
    json comparacao;
    bool subirEhBom;
    const char* texto; // nullptr: no variation line
    const char* tom;
    const char* dica;
  };
  const Caso casos[] = {
      {{{"variacao", 50}, {"anterior", 0}}, true, "novo no período", "kpi-tom-bom", "período anterior: 0"},
      {{{"variacao", 0}, {"anterior", 10}}, true, "= 0% vs. anterior", "kpi-tom-neutro", "período anterior: 10"},
      {{{"variacao", -3.46}, {"anterior", 100}}, false, "▼ 3,5% vs. anterior", "kpi-tom-bom", "período anterior: 100"},
      {{{"variacao", -3.46}, {"anterior", 100}}, true, "▼ 3,5% vs. anterior", "kpi-tom-ruim", "período anterior: 100"},
      {{{"variacao", 12.4}, {"anterior", 50}}, false, "▲ 12% vs. anterior", "kpi-tom-ruim", "período anterior: 50"},
      // A previous value outside the format counts as 0 but is shown as received.
      {{{"variacao", 12.4}, {"anterior", "R$ 10"}}, true, "novo no período", "kpi-tom-bom", "período anterior: R$ 10"},
      {{{"variacao", 12.4}}, true, "novo no período", "kpi-tom-bom", "período anterior: 0"},
      {json::object(), true, nullptr, nullptr, nullptr},
      {{{"anterior", 4}}, true, nullptr, nullptr, nullptr},
  };
  for (const Caso& c : casos) {
    GtkWidget* grade =
        naJanela(GradeKpi({Kpi{"Custo de API", "US$ 12,00", c.comparacao, "por 3 contas", c.subirEhBom, "kpi-custo-api"}}),
                 700);
    GtkWidget* cartao = teste::achar(grade, "kpi-custo-api");
    ASSERT_NE(cartao, nullptr);
    EXPECT_EQ(teste::textoDe(teste::achar(cartao, "kpi-rotulo")), "Custo de API");
    EXPECT_EQ(teste::textoDe(teste::achar(cartao, "kpi-detalhe")), "por 3 contas");
    GtkWidget* linha = teste::achar(cartao, "kpi-variacao");
    if (!c.texto) {
      EXPECT_EQ(linha, nullptr) << c.comparacao.dump();
      continue;
    }
    ASSERT_NE(linha, nullptr) << c.comparacao.dump();
    EXPECT_EQ(teste::textoDe(linha), c.texto);
    EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(linha), c.tom)) << c.comparacao.dump();
    gchar* dica = gtk_widget_get_tooltip_text(linha);
    EXPECT_STREQ(dica, c.dica);
    g_free(dica);
  }
  // A card without a key, and no detail line.
  GtkWidget* grade = naJanela(GradeKpi({Kpi{"Contas", "12", json::object(), "", true, ""}}), 700);
  EXPECT_NE(teste::achar(grade, "cartao-kpi"), nullptr);
  EXPECT_EQ(teste::achar(grade, "kpi-detalhe"), nullptr);
}

TEST_F(Graficos, ValorGrandeEncolheParaCaberNoCartao) {
  GtkWidget* grade = naJanela(GradeKpi({Kpi{"Receita", "R$ 123.456.789.012,34", json::object(), "", true, "k"}}), 300);
  GtkWidget* valor = teste::achar(grade, "kpi-valor");
  ASSERT_NE(valor, nullptr);
  const int largura = gtk_widget_get_allocated_width(valor);
  ASSERT_GT(largura, 0);
  EXPECT_LT(largura, 150);
  Pixels px(valor);
  // Something is drawn near both ends, nothing past the right edge.
  int primeiro = -1, ultimo = -1;
  for (int x = 0; x < px.largura; ++x)
    for (int y = 0; y < px.altura; ++y)
      if ((px.em(x, y) >> 24) > 60) {
        if (primeiro < 0) primeiro = x;
        ultimo = x;
      }
  EXPECT_GE(primeiro, 0);
  EXPECT_LT(primeiro, 6);
  EXPECT_GT(ultimo, largura - 10);
}

TEST_F(Graficos, PaletaSegueOTema) {
  GtkWidget* l = naJanela(gtk_label_new("x"));
  const GdkRGBA c0 = zerezi::corDaSerie(l, 0);
  const GdkRGBA c4 = zerezi::corDaSerie(l, 4);
  EXPECT_NEAR(c0.red * 255, 0x2A, 0.5);
  EXPECT_NEAR(c0.blue * 255, 0xD6, 0.5);
  EXPECT_NEAR(c4.red * 255, 0xEB, 0.5); // 4 mod 3 = 1
  zerezi::estiloLocal(l, "color: #F0F0F0;");
  const GdkRGBA escuro = zerezi::corDaSerie(l, 2);
  EXPECT_NEAR(escuro.red * 255, 0x19, 0.5);
  EXPECT_NEAR(escuro.green * 255, 0x9E, 0.5);
}

} // namespace
