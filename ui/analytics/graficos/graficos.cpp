#include "ui/analytics/graficos/graficos.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

double Coluna::total() const {
  double soma = 0;
  for (double v : valores)
    if (std::isfinite(v) && v > 0) soma += v;
  return soma;
}

namespace graficos {

std::string numero(double valor) {
  if (!std::isfinite(valor)) return "0";
  const double inteiro = std::round(valor);
  char buf[64];
  if (std::fabs(valor - inteiro) < 1e-9)
    std::snprintf(buf, sizeof buf, "%.0f", inteiro);
  else
    std::snprintf(buf, sizeof buf, "%.1f", valor);
  std::string s = buf;
  return s == "-0" ? "0" : s;
}


bool temDados(const std::vector<Coluna>& colunas) {
  return std::any_of(colunas.begin(), colunas.end(), [](const Coluna& c) { return c.total() > 0; });
}

std::string dicaDaColuna(const Coluna& coluna, const std::vector<std::string>& series, const FormatoDoValor&) {
  std::string dica = coluna.rotulo;
  if (!coluna.dica.empty()) return dica + "\n" + coluna.dica;
  for (std::size_t i = 0; i < series.size(); ++i) {
    const double v = i < coluna.valores.size() ? coluna.valores[i] : 0;
    dica += "\n" + series[i] + ": " + numero(v);
  }
  return dica;
}

std::string textoDoValor(const ItemRanking& item) {
  if (!item.valorTexto.empty()) return item.valorTexto;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", std::isfinite(item.valor) ? item.valor : 0.0);
  std::string s = buf;
  return s == "-0" ? "0" : s;
}

double comprimentoDaBarra(double valor, double maior, double largura) {
  if (!(maior > 0) || !(largura > 0)) return 0;
  const double parte = std::isfinite(valor) && valor > 0 ? std::min(valor / maior, 1.0) : 0.0;
  return std::min(largura, std::max(3.0, parte * largura));
}

} // namespace graficos

namespace graficos_detalhe {

constexpr std::array<std::uint32_t, 6> kCores{0x4F7CFF, 0x2BB673, 0xF5A623, 0xE25C5C, 0x9B59B6, 0x20B2AA};

void pintarCor(cairo_t* cr, std::size_t serie) {
  const std::uint32_t c = kCores[serie % kCores.size()];
  cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
}

std::string css(std::size_t serie) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%06X", kCores[serie % kCores.size()]);
  return buf;
}

struct Dados {
  std::vector<Coluna> colunas;
  std::vector<std::string> series;
  double maior = 0;
};

constexpr int kAlturaDoRotulo = 18;

gboolean desenhar(GtkWidget* area, cairo_t* cr, gpointer p) {
  const auto& d = *static_cast<const Dados*>(p);
  const double largura = gtk_widget_get_allocated_width(area);
  const double altura = gtk_widget_get_allocated_height(area) - kAlturaDoRotulo;
  if (d.colunas.empty() || altura <= 0 || d.maior <= 0) return FALSE;
  const double passo = largura / static_cast<double>(d.colunas.size());
  // Few columns stay slim instead of filling the width.
  const double larguraDaColuna = std::clamp(passo * 0.7, 1.0, 40.0);
  GtkStyleContext* estilo = gtk_widget_get_style_context(area);
  GdkRGBA texto;
  gtk_style_context_get_color(estilo, gtk_style_context_get_state(estilo), &texto);
  // Labels thin out so that neighbours never overlap.
  const std::size_t cada = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(28.0 / passo)));
  for (std::size_t i = 0; i < d.colunas.size(); ++i) {
    const Coluna& c = d.colunas[i];
    const double x = i * passo + (passo - larguraDaColuna) / 2;
    double base = altura;
    for (std::size_t s = 0; s < c.valores.size(); ++s) {
      const double v = c.valores[s];
      if (!std::isfinite(v) || v <= 0) continue;
      const double h = v / d.maior * (altura - 2);
      pintarCor(cr, s);
      cairo_rectangle(cr, x, base - h, larguraDaColuna, h);
      cairo_fill(cr);
      base -= h;
    }
    if (i % cada != 0) continue;
    PangoLayout* layout = gtk_widget_create_pango_layout(area, c.rotulo.c_str());
    int lw = 0, lh = 0;
    pango_layout_get_pixel_size(layout, &lw, &lh);
    cairo_set_source_rgba(cr, texto.red, texto.green, texto.blue, texto.alpha * 0.7);
    cairo_move_to(cr, i * passo + (passo - lw) / 2, altura + (kAlturaDoRotulo - lh) / 2.0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
  }
  return FALSE;
}

gboolean dica(GtkWidget* area, gint x, gint, gboolean, GtkTooltip* tooltip, gpointer p) {
  const auto& d = *static_cast<const Dados*>(p);
  const int largura = gtk_widget_get_allocated_width(area);
  if (d.colunas.empty() || largura <= 0 || x < 0) return FALSE;
  const auto i = std::min(d.colunas.size() - 1, static_cast<std::size_t>(x) * d.colunas.size() / largura);
  gtk_tooltip_set_text(tooltip, graficos::dicaDaColuna(d.colunas[i], d.series).c_str());
  return TRUE;
}

GtkWidget* rotulo(const std::string& texto, const char* nome, float x = 0) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), x);
  if (nome) gtk_widget_set_name(l, nome);
  return l;
}

GtkWidget* legenda(const Dados& d) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(linha, "grafico-colunas-legenda");
  if (d.series.size() >= 2) {
    for (std::size_t s = 0; s < d.series.size(); ++s) {
      GtkWidget* item = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      GtkWidget* marca = gtk_label_new(nullptr);
      gtk_widget_set_size_request(marca, 10, 10);
      gtk_widget_set_valign(marca, GTK_ALIGN_CENTER);
      estiloLocal(marca, "background-color: " + css(s) + "; border-radius: 2px; min-width: 10px; min-height: 10px;");
      gtk_box_pack_start(GTK_BOX(item), marca, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(item), rotulo(d.series[s], "grafico-colunas-serie"), FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(linha), item, FALSE, FALSE, 0);
    }
  } else {
    GtkWidget* maximo = rotulo(std::string(t("máximo")) + " " + graficos::numero(d.maior), "grafico-colunas-maximo");
    estiloLocal(maximo, "font-size: 0.85em; opacity: 0.7;");
    gtk_box_pack_start(GTK_BOX(linha), maximo, FALSE, FALSE, 0);
  }
  return linha;
}

GtkWidget* tabela(const Dados& d) {
  GtkWidget* grade = gtk_grid_new();
  gtk_widget_set_name(grade, "grafico-colunas-tabela");
  gtk_grid_set_column_spacing(GTK_GRID(grade), 16);
  gtk_grid_set_row_spacing(GTK_GRID(grade), 4);
  for (std::size_t s = 0; s < d.series.size(); ++s) {
    GtkWidget* cabeca = rotulo(d.series[s], nullptr, 1);
    estiloLocal(cabeca, "font-weight: 700;");
    gtk_grid_attach(GTK_GRID(grade), cabeca, static_cast<int>(s) + 1, 0, 1, 1);
  }
  for (std::size_t i = 0; i < d.colunas.size(); ++i) {
    const Coluna& c = d.colunas[i];
    const int linha = static_cast<int>(i) + 1;
    GtkWidget* r = rotulo(c.rotulo, "grafico-colunas-linha");
    if (!c.dica.empty()) gtk_widget_set_tooltip_text(r, c.dica.c_str());
    gtk_grid_attach(GTK_GRID(grade), r, 0, linha, 1, 1);
    for (std::size_t s = 0; s < d.series.size(); ++s) {
      const double v = s < c.valores.size() ? c.valores[s] : 0;
      gtk_grid_attach(GTK_GRID(grade), rotulo(graficos::numero(v), nullptr, 1), static_cast<int>(s) + 1, linha, 1, 1);
    }
  }
  return grade;
}

gboolean desenharBarra(GtkWidget* w, cairo_t* cr, gpointer p) {
  const auto& [valor, maior] = *static_cast<std::array<double, 2>*>(p);
  const double largura = gtk_widget_get_allocated_width(w);
  const double altura = gtk_widget_get_allocated_height(w);
  cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 0.15);
  gtk::retanguloArredondado(cr, 0, 0, largura, altura, altura / 2);
  cairo_fill(cr);
  const double c = graficos::comprimentoDaBarra(valor, maior, largura);
  if (c <= 0) return FALSE;
  pintarCor(cr, 0);
  gtk::retanguloArredondado(cr, 0, 0, c, altura, std::min(altura, c) / 2);
  cairo_fill(cr);
  return FALSE;
}

GtkWidget* semDados(const char* nome) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, nome);
  GtkWidget* vazio = rotulo(t("Sem dados neste período"), nullptr, 0.5f);
  gtk_widget_set_name(vazio, "grafico-sem-dados");
  estiloLocal(vazio, "opacity: 0.7; padding: 12px;");
  gtk_box_pack_start(GTK_BOX(caixa), vazio, FALSE, FALSE, 0);
  return caixa;
}

} // namespace graficos_detalhe

GtkWidget* GraficoColunas(std::vector<Coluna> colunas, std::vector<std::string> series, int altura, FormatoDoValor,
                          std::shared_ptr<EstadoDoGrafico>) {
  using namespace graficos_detalhe;
  if (!graficos::temDados(colunas)) return semDados("grafico-colunas");
  auto dados = std::make_unique<Dados>();
  dados->colunas = std::move(colunas);
  dados->series = std::move(series);
  for (const Coluna& c : dados->colunas) dados->maior = std::max(dados->maior, c.total());

  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(caixa, "grafico-colunas");
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(topo), legenda(*dados), TRUE, TRUE, 0);
  GtkWidget* alternar = gtk_button_new_with_label(t("Ver tabela"));
  gtk_widget_set_name(alternar, "grafico-colunas-alternar");
  gtk_button_set_relief(GTK_BUTTON(alternar), GTK_RELIEF_NONE);
  gtk_box_pack_end(GTK_BOX(topo), alternar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), topo, FALSE, FALSE, 0);

  GtkWidget* pilha = gtk_stack_new();
  gtk_stack_set_homogeneous(GTK_STACK(pilha), FALSE);
  gtk_stack_set_vhomogeneous(GTK_STACK(pilha), FALSE);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_name(area, "grafico-colunas-desenho");
  gtk_widget_set_size_request(area, -1, std::max(1, altura));
  gtk_widget_set_has_tooltip(area, TRUE);
  std::string resumo;
  for (const Coluna& c : dados->colunas) {
    std::string d = graficos::dicaDaColuna(c, dados->series);
    for (char& ch : d)
      if (ch == '\n') ch = ' ';
    resumo += (resumo.empty() ? "" : "; ") + d;
  }
  AtkObject* acessivel = gtk_widget_get_accessible(area);
  atk_object_set_name(acessivel, t("Gráfico de colunas"));
  atk_object_set_description(acessivel, resumo.c_str());
  g_signal_connect(area, "draw", G_CALLBACK(desenhar), dados.get());
  g_signal_connect(area, "query-tooltip", G_CALLBACK(dica), dados.get());
  gtk_stack_add_named(GTK_STACK(pilha), area, "grafico");
  gtk_stack_add_named(GTK_STACK(pilha), tabela(*dados), "tabela");
  gtk_box_pack_start(GTK_BOX(caixa), pilha, FALSE, FALSE, 0);
  g_object_set_data_full(G_OBJECT(caixa), "grafico-colunas-dados", dados.release(),
                         [](gpointer p) { delete static_cast<Dados*>(p); });

  gtk::aoClicar(alternar, [pilha, alternar] {
    const bool naTabela = g_strcmp0(gtk_stack_get_visible_child_name(GTK_STACK(pilha)), "tabela") == 0;
    gtk_stack_set_visible_child_name(GTK_STACK(pilha), naTabela ? "grafico" : "tabela");
    gtk_button_set_label(GTK_BUTTON(alternar), naTabela ? t("Ver tabela") : t("Ver gráfico"));
  });
  gtk_widget_show_all(caixa);
  gtk_stack_set_visible_child_name(GTK_STACK(pilha), "grafico");
  return caixa;
}

GtkWidget* BarrasRanking(std::vector<ItemRanking> itens) {
  const int maximo = 10;
  using namespace graficos_detalhe;
  if (itens.empty()) return semDados("barras-ranking");
  if (maximo >= 0 && itens.size() > static_cast<std::size_t>(maximo)) itens.resize(static_cast<std::size_t>(maximo));
  double maior = 0;
  for (const ItemRanking& i : itens)
    if (std::isfinite(i.valor)) maior = std::max(maior, i.valor);

  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(caixa, "barras-ranking");
  for (const ItemRanking& item : itens) {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_VERTICAL, 3);
    gtk_widget_set_name(linha, "barras-ranking-linha");
    GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* r = rotulo(item.rotulo, "barras-ranking-rotulo");
    gtk_label_set_ellipsize(GTK_LABEL(r), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(topo), r, FALSE, FALSE, 0);
    if (!item.detalhe.empty()) {
      GtkWidget* nota = rotulo(item.detalhe, "barras-ranking-nota");
      estiloLocal(nota, "font-size: 0.85em; opacity: 0.7;");
      gtk_box_pack_start(GTK_BOX(topo), nota, FALSE, FALSE, 0);
    }
    const std::string valor = graficos::textoDoValor(item);
    GtkWidget* v = rotulo(valor, "barras-ranking-valor", 1);
    estiloLocal(v, "font-weight: 700;");
    gtk_box_pack_end(GTK_BOX(topo), v, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), topo, FALSE, FALSE, 0);

    GtkWidget* barra = gtk_drawing_area_new();
    gtk_widget_set_name(barra, "barras-ranking-barra");
    gtk_widget_set_size_request(barra, -1, 8);
    auto* parte = new std::array<double, 2>{item.valor, maior};
    g_object_set_data_full(G_OBJECT(barra), "barras-ranking-valor", parte,
                           [](gpointer p) { delete static_cast<std::array<double, 2>*>(p); });
    g_signal_connect(barra, "draw", G_CALLBACK(desenharBarra), parte);
    gtk_box_pack_start(GTK_BOX(linha), barra, FALSE, FALSE, 0);
    const std::string nome =
        item.detalhe.empty() ? item.rotulo + ": " + valor : item.rotulo + " (" + item.detalhe + "): " + valor;
    atk_object_set_name(gtk_widget_get_accessible(linha), nome.c_str());
    gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(caixa);
  return caixa;
}

// Stand-ins until the sortable table, the key figures and the palette land.
GtkWidget* TabelaOrdenavel(std::vector<ColunaTabela>, std::vector<nlohmann::json>, std::string chave, std::string,
                           std::shared_ptr<EstadoDaTabela>) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, chave.c_str());
  return caixa;
}
GtkWidget* GradeKpi(std::vector<Kpi>) { return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0); }
GdkRGBA corDaSerie(GtkWidget*, int) { return GdkRGBA{0.16, 0.47, 0.84, 1}; }
std::string textoVariacao(const nlohmann::json&, const nlohmann::json&) { return {}; }
namespace graficos {
double larguraDaBarra(double, std::size_t) { return 2; }
int cartoesPorLinha(int) { return 2; }
std::vector<std::size_t> ordemDasLinhas(const std::vector<ColunaTabela>&, const std::vector<nlohmann::json>& linhas,
                                        const EstadoDaTabela&) {
  std::vector<std::size_t> r(linhas.size());
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = i;
  return r;
}
} // namespace graficos

} // namespace zerezi
