#include "ui/analytics/graficos/graficos.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "base/numeros.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/analytics/formatos/analytics_formatos.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

double Coluna::total() const {
  double soma = 0;
  for (double v : valores)
    if (std::isfinite(v)) soma += v;
  return soma;
}

namespace graficos {

std::string numero(double valor) {
  if (!std::isfinite(valor)) return "0";
  const double inteiro = std::round(valor);
  std::string s = std::fabs(valor - inteiro) < 1e-9 ? base::decimalFixo(inteiro, 0) : base::decimalFixo(valor, 1);
  return s == "-0" ? "0" : s;
}

namespace {
std::string escrever(const FormatoDoValor& formato, double v) { return formato ? formato(v) : numero(v); }
double maiorTotal(const std::vector<Coluna>& colunas) {
  double maior = 0;
  for (const Coluna& c : colunas) maior = std::max(maior, c.total());
  return maior;
}
} // namespace

bool temDados(const std::vector<Coluna>& colunas) { return maiorTotal(colunas) > 0; }

std::string dicaDaColuna(const Coluna& coluna, const std::vector<std::string>& series, const FormatoDoValor& formato) {
  std::string dica = coluna.rotulo;
  if (!coluna.dica.empty()) return dica + "\n" + coluna.dica;
  for (std::size_t i = 0; i < coluna.valores.size(); ++i) {
    dica += "\n";
    if (i < series.size() && !series[i].empty()) dica += series[i] + ": ";
    dica += escrever(formato, coluna.valores[i]);
  }
  return dica;
}

std::string textoDoValor(const ItemRanking& item) {
  if (!item.valorTexto.empty()) return item.valorTexto;
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", std::isfinite(item.valor) ? std::round(item.valor) : 0.0);
  std::string s = buf;
  return s == "-0" ? "0" : s;
}

double comprimentoDaBarra(double valor, double maior, double largura) {
  if (!(maior > 0) || !(largura > 0)) return 0;
  const double parte = std::isfinite(valor) && valor > 0 ? std::min(valor / maior, 1.0) : 0.0;
  return std::min(largura, std::max(3.0, parte * largura));
}

double larguraDaBarra(double largura, std::size_t colunas) {
  if (colunas == 0 || !(largura > 0)) return 2;
  return std::clamp(largura / static_cast<double>(colunas) - 2, 2.0, 22.0);
}

int cartoesPorLinha(int largura) { return largura >= 1000 ? 4 : largura >= 640 ? 3 : 2; }

std::vector<std::size_t> ordemDasLinhas(const std::vector<ColunaTabela>& colunas,
                                        const std::vector<nlohmann::json>& linhas, const EstadoDaTabela& estado) {
  std::vector<std::size_t> ordem(linhas.size());
  for (std::size_t i = 0; i < ordem.size(); ++i) ordem[i] = i;
  if (!estado.colunaOrdenada || *estado.colunaOrdenada >= colunas.size()) return ordem;
  const ColunaTabela& coluna = colunas[*estado.colunaOrdenada];
  if (!coluna.ordenarPor) return ordem;
  std::vector<ChaveDeOrdem> chaves;
  chaves.reserve(linhas.size());
  for (const auto& l : linhas) chaves.push_back(coluna.ordenarPor(l));
  // NaN keys would break the strict order the sort needs.
  for (auto& c : chaves)
    if (auto* d = std::get_if<double>(&c); d && std::isnan(*d)) *d = 0;
  if (estado.crescente)
    std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) { return chaves[a] < chaves[b]; });
  else
    std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) { return chaves[b] < chaves[a]; });
  return ordem;
}

} // namespace graficos

GdkRGBA corDaSerie(GtkWidget* contexto, int i) {
  static constexpr std::array<std::uint32_t, 3> kClaro{0x2A78D6, 0xEB6834, 0x1BAF7A};
  static constexpr std::array<std::uint32_t, 3> kEscuro{0x3987E5, 0xD95926, 0x199E70};
  const bool escuro = contexto && gtk::textoClaro(contexto);
  const std::uint32_t c = (escuro ? kEscuro : kClaro)[static_cast<std::size_t>(((i % 3) + 3) % 3)];
  return GdkRGBA{((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, 1.0};
}

std::string textoVariacao(const nlohmann::json& variacao, const nlohmann::json& anterior) {
  if (variacao.is_null() || variacao.is_discarded()) return {};
  const double v = analytics_formatos::numero(variacao);
  const double a = analytics_formatos::numero(anterior);
  if (a == 0 && v > 0) return Idioma::texto(std::string_view("novo no período"));
  if (v == 0) return "= 0%";
  const double m = std::fabs(v);
  return std::string(v > 0 ? "▲" : "▼") + " " + formatos::formatarNumero(m, {.casas = m < 10 ? 1 : 0}) + "%";
}

namespace graficos_detalhe {

// One sheet by class for every chart: a provider per widget would make GTK
// resolve each label's style on its own, which a tab of tables cannot afford.
void classe(GtkWidget* w, const char* nome) {
  static bool instalado = false;
  if (!instalado)
    instalado = gtk::instalarCss(
      ".grafico-apagado { opacity: 0.7; }"
      ".grafico-forte { font-weight: 700; }"
      ".grafico-miudo { opacity: 0.7; font-size: 0.85em; }"
      ".cartao-kpi { background-color: alpha(currentColor, 0.05); border-radius: 10px; padding: 12px; }"
      ".kpi-tom-neutro { opacity: 0.7; font-size: 0.85em; }"
      ".kpi-tom-bom { color: #1B8A4B; font-size: 0.85em; }"
      ".kpi-tom-ruim { color: @error_color; font-size: 0.85em; }"
      ".tabela-ordenavel-cartao { background-color: alpha(currentColor, 0.04); border-radius: 8px; margin: 0; }");
  gtk_style_context_add_class(gtk_widget_get_style_context(w), nome);
}

void pintar(cairo_t* cr, const GdkRGBA& c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

GtkWidget* rotulo(const std::string& texto, const char* nome, float x = 0) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), x);
  if (nome) gtk_widget_set_name(l, nome);
  return l;
}

GtkWidget* apagado(const std::string& texto, const char* nome, float x = 0) {
  GtkWidget* l = rotulo(texto, nome, x);
  classe(l, "grafico-apagado");
  return l;
}

GtkWidget* semDados(const char* nome, int altura) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, nome);
  if (altura > 0) gtk_widget_set_size_request(caixa, -1, altura);
  GtkWidget* vazio = apagado(Idioma::texto(std::string_view("Sem dados neste período")), "grafico-sem-dados", 0.5f);
  gtk_box_set_center_widget(GTK_BOX(caixa), vazio);
  return caixa;
}

// ---- column chart

struct Colunas {
  std::vector<Coluna> colunas;
  std::vector<std::string> series;
  int altura = 150;
  FormatoDoValor formato;
  double maior = 0;
  std::string f(double v) const { return formato ? formato(v) : graficos::numero(v); }
};

// A rectangle whose top corners are rounded by `r`.
void topoArredondado(cairo_t* cr, double x, double y, double l, double a, double r) {
  r = std::min({r, l / 2, a});
  cairo_new_sub_path(cr);
  cairo_move_to(cr, x, y + a);
  cairo_line_to(cr, x, y + r);
  cairo_arc(cr, x + r, y + r, r, G_PI, 1.5 * G_PI);
  cairo_line_to(cr, x + l - r, y);
  cairo_arc(cr, x + l - r, y + r, r, 1.5 * G_PI, 2 * G_PI);
  cairo_line_to(cr, x + l, y + a);
  cairo_close_path(cr);
}

gboolean desenharColunas(GtkWidget* area, cairo_t* cr, gpointer p) {
  const auto& d = *static_cast<const Colunas*>(p);
  const double largura = gtk_widget_get_allocated_width(area);
  const double fundo = gtk_widget_get_allocated_height(area);
  if (d.colunas.empty() || !(d.maior > 0) || largura <= 0) return FALSE;
  const double slot = largura / static_cast<double>(d.colunas.size());
  const double barra = graficos::larguraDaBarra(largura, d.colunas.size());
  std::array<GdkRGBA, 3> cores{};
  for (int s = 0; s < 3; ++s) cores[static_cast<std::size_t>(s)] = corDaSerie(area, s);
  for (std::size_t i = 0; i < d.colunas.size(); ++i) {
    const auto& valores = d.colunas[i].valores;
    std::size_t ultimo = valores.size();
    for (std::size_t s = 0; s < valores.size(); ++s)
      if (valores[s] > 0) ultimo = s;
    const double x = static_cast<double>(i) * slot + (slot - barra) / 2;
    double base = fundo;
    for (std::size_t s = 0; s < valores.size(); ++s) {
      const double v = valores[s];
      if (!(v > 0)) continue;
      const double h = std::max(2.0, (d.altura - 6) * v / d.maior);
      pintar(cr, cores[s % 3]);
      if (s == ultimo)
        topoArredondado(cr, x, base - h, barra, h, 4);
      else
        cairo_rectangle(cr, x, base - h, barra, h);
      cairo_fill(cr);
      base -= h;
      if (s + 1 != valores.size()) base -= 2;
    }
  }
  return FALSE;
}

gboolean dicaDaColuna(GtkWidget* area, gint x, gint, gboolean teclado, GtkTooltip* tooltip, gpointer p) {
  const auto& d = *static_cast<const Colunas*>(p);
  const int largura = gtk_widget_get_allocated_width(area);
  if (d.colunas.empty() || largura <= 0 || teclado) return FALSE;
  const double slot = largura / static_cast<double>(d.colunas.size());
  const auto i = std::min(d.colunas.size() - 1, static_cast<std::size_t>(std::max(0, x) / slot));
  gtk_tooltip_set_text(tooltip, graficos::dicaDaColuna(d.colunas[i], d.series, d.formato).c_str());
  // The tooltip follows the pointer from slot to slot.
  GdkRectangle alvo{static_cast<int>(std::floor(static_cast<double>(i) * slot)), 0,
                    std::max(1, static_cast<int>(std::ceil(slot))), gtk_widget_get_allocated_height(area)};
  gtk_tooltip_set_tip_area(tooltip, &alvo);
  return TRUE;
}

gboolean desenharQuadrado(GtkWidget* w, cairo_t* cr, gpointer p) {
  pintar(cr, corDaSerie(w, GPOINTER_TO_INT(p)));
  gtk::retanguloArredondado(cr, 0, 0, 10, 10, 2);
  cairo_fill(cr);
  return FALSE;
}

GtkWidget* cabecalho(const Colunas& d) {
  if (d.series.size() < 2) {
    GtkWidget* maximo =
        apagado(d.maior > 0 ? Idioma::texto(std::string_view("máximo")) + " " + d.f(d.maior) : std::string(),
                "grafico-colunas-maximo");
    return maximo;
  }
  GtkWidget* legenda = gtk_flow_box_new();
  gtk_widget_set_name(legenda, "grafico-colunas-legenda");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(legenda), GTK_SELECTION_NONE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(legenda), 12);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(legenda), 30);
  for (std::size_t s = 0; s < d.series.size(); ++s) {
    GtkWidget* item = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* marca = gtk_drawing_area_new();
    gtk_widget_set_size_request(marca, 10, 10);
    gtk_widget_set_valign(marca, GTK_ALIGN_CENTER);
    g_signal_connect(marca, "draw", G_CALLBACK(desenharQuadrado), GINT_TO_POINTER(static_cast<int>(s)));
    gtk_box_pack_start(GTK_BOX(item), marca, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(item), rotulo(d.series[s], "grafico-colunas-serie"), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(legenda), item);
    gtk_widget_set_can_focus(gtk_widget_get_parent(item), FALSE);
  }
  return legenda;
}

GtkWidget* tabelaDasColunas(const Colunas& d) {
  GtkWidget* grade = gtk_grid_new();
  gtk_widget_set_name(grade, "grafico-colunas-tabela");
  gtk_grid_set_column_spacing(GTK_GRID(grade), 16);
  gtk_grid_set_row_spacing(GTK_GRID(grade), 4);
  auto titulo = [grade](const std::string& texto, int coluna) {
    GtkWidget* l = rotulo(texto, nullptr, coluna ? 1 : 0);
    classe(l, "grafico-forte");
    gtk_grid_attach(GTK_GRID(grade), l, coluna, 0, 1, 1);
  };
  titulo(Idioma::texto(std::string_view("Data")), 0);
  if (d.series.size() < 2)
    titulo(Idioma::texto(std::string_view("Valor")), 1);
  else
    for (std::size_t s = 0; s < d.series.size(); ++s) titulo(d.series[s], static_cast<int>(s) + 1);
  int linha = 0;
  for (const Coluna& c : d.colunas) {
    if (!(c.total() > 0)) continue;
    ++linha;
    GtkWidget* r = rotulo(c.rotulo, "grafico-colunas-linha");
    if (!c.dica.empty()) gtk_widget_set_tooltip_text(r, c.dica.c_str());
    gtk_grid_attach(GTK_GRID(grade), r, 0, linha, 1, 1);
    for (std::size_t s = 0; s < c.valores.size(); ++s)
      gtk_grid_attach(GTK_GRID(grade), rotulo(d.f(c.valores[s]), nullptr, 1), static_cast<int>(s) + 1, linha, 1, 1);
  }
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_container_add(GTK_CONTAINER(rolagem), grade);
  return rolagem;
}

GtkWidget* eixo(const Colunas& d) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(caixa), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(linha, "grafico-colunas-eixo");
  gtk_box_set_homogeneous(GTK_BOX(linha), TRUE);
  const std::size_t n = d.colunas.size();
  const std::string meio = n >= 3 ? d.colunas[n / 2].rotulo : std::string();
  const std::pair<std::string, float> rotulos[] = {
      {d.colunas.front().rotulo, 0.f}, {meio, 0.5f}, {d.colunas.back().rotulo, 1.f}};
  for (const auto& [texto, x] : rotulos) {
    GtkWidget* l = apagado(texto, "grafico-colunas-eixo-rotulo", x);
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
    classe(l, "grafico-miudo");
    gtk_box_pack_start(GTK_BOX(linha), l, TRUE, TRUE, 0);
  }
  gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
  return caixa;
}

void rotularAlternar(GtkWidget* botao, bool naTabela) {
  gtk_button_set_label(GTK_BUTTON(botao), Idioma::texto(naTabela ? "Ver gráfico" : "Ver tabela"));
  gtk_button_set_image(GTK_BUTTON(botao),
                       gtk_image_new_from_icon_name(naTabela ? "x-office-presentation-symbolic" : "view-list-symbolic",
                                                    GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(botao), TRUE);
}

// ---- ranking

gboolean desenharBarra(GtkWidget* w, cairo_t* cr, gpointer p) {
  const auto& [valor, maior] = *static_cast<std::array<double, 2>*>(p);
  const double altura = gtk_widget_get_allocated_height(w);
  const double c = graficos::comprimentoDaBarra(valor, maior, gtk_widget_get_allocated_width(w));
  if (c <= 0) return FALSE;
  pintar(cr, corDaSerie(w, 0));
  gtk::retanguloArredondado(cr, 0, 0, c, altura, std::min(altura, c) / 2);
  cairo_fill(cr);
  return FALSE;
}

// ---- sortable table

struct Tabela {
  std::vector<ColunaTabela> colunas;
  std::vector<nlohmann::json> linhas;
  std::shared_ptr<EstadoDaTabela> estado;
  GtkWidget* grade = nullptr;
  std::vector<GtkWidget*> cabecalhos;
  // Long tables: a list that draws only the rows in view, each cell's text
  // taken from the caller's cell the first time its row is drawn.
  GtkWidget* lista = nullptr;
  std::vector<GtkTreeViewColumn*> colunasDaLista;
  std::vector<std::vector<std::optional<std::string>>> textos;
};

// Past this many rows a grid of widgets takes seconds to lay out.
constexpr std::size_t kLinhasNaGrade = 300;

std::string textoDoWidget(GtkWidget* w) {
  if (GTK_IS_LABEL(w)) return gtk_label_get_text(GTK_LABEL(w));
  if (GTK_IS_BUTTON(w) && gtk_button_get_label(GTK_BUTTON(w))) return gtk_button_get_label(GTK_BUTTON(w));
  std::string r;
  if (GTK_IS_CONTAINER(w)) {
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* l = filhos; l; l = l->next) {
      const std::string t = textoDoWidget(GTK_WIDGET(l->data));
      if (!t.empty()) r += (r.empty() ? "" : " ") + t;
    }
    g_list_free(filhos);
  }
  return r;
}

const std::string& textoDaCelula(Tabela& t, std::size_t linha, std::size_t coluna) {
  auto& lugar = t.textos[linha][coluna];
  if (!lugar) {
    GtkWidget* w = t.colunas[coluna].celula ? t.colunas[coluna].celula(t.linhas[linha]) : nullptr;
    if (w) {
      g_object_ref_sink(w);
      lugar = textoDoWidget(w);
      gtk_widget_destroy(w);
      g_object_unref(w);
    } else {
      lugar = std::string();
    }
  }
  return *lugar;
}

void dadoDaCelula(GtkTreeViewColumn*, GtkCellRenderer* r, GtkTreeModel* modelo, GtkTreeIter* it, gpointer p) {
  auto* c = static_cast<std::pair<Tabela*, std::size_t>*>(p);
  gint linha = 0;
  gtk_tree_model_get(modelo, it, 0, &linha, -1);
  g_object_set(r, "text", textoDaCelula(*c->first, static_cast<std::size_t>(linha), c->second).c_str(), nullptr);
}

void preencher(Tabela& t);

void aoOrdenar(Tabela& t, std::size_t coluna) {
  if (t.estado->colunaOrdenada == coluna) {
    t.estado->crescente = !t.estado->crescente;
  } else {
    t.estado->colunaOrdenada = coluna;
    t.estado->crescente = true;
  }
  preencher(t);
}

void criarCabecalhos(Tabela& t) {
  for (std::size_t c = 0; c < t.colunas.size(); ++c) {
    GtkWidget* botao = gtk_button_new_with_label("");
    gtk_widget_set_name(botao, "tabela-ordenavel-cabecalho");
    gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
    if (GtkWidget* l = gtk_bin_get_child(GTK_BIN(botao))) {
      gtk_label_set_xalign(GTK_LABEL(l), t.colunas[c].numerica ? 1 : 0);
      gtk_widget_set_halign(l, t.colunas[c].numerica ? GTK_ALIGN_END : GTK_ALIGN_START);
      classe(l, "grafico-forte");
    }
    gtk_widget_set_hexpand(botao, TRUE);
    Tabela* tp = &t;
    gtk::aoClicar(botao, [tp, c] { aoOrdenar(*tp, c); });
    gtk_grid_attach(GTK_GRID(t.grade), botao, static_cast<int>(c), 0, 1, 1);
    t.cabecalhos.push_back(botao);
  }
}

// The headers stay (one of them may be the button being clicked); the rows
// are built again in the new order.
void preencherLista(Tabela& t) {
  for (std::size_t c = 0; c < t.colunasDaLista.size(); ++c) {
    std::string texto = Idioma::texto(t.colunas[c].titulo);
    if (t.estado->colunaOrdenada == c) texto += t.estado->crescente ? " ▲" : " ▼";
    gtk_tree_view_column_set_title(t.colunasDaLista[c], texto.c_str());
  }
  GtkListStore* loja = gtk_list_store_new(1, G_TYPE_INT);
  for (std::size_t i : graficos::ordemDasLinhas(t.colunas, t.linhas, *t.estado))
    gtk_list_store_insert_with_values(loja, nullptr, -1, 0, static_cast<gint>(i), -1);
  gtk_tree_view_set_model(GTK_TREE_VIEW(t.lista), GTK_TREE_MODEL(loja));
  g_object_unref(loja);
}

void criarLista(Tabela& t) {
  t.textos.assign(t.linhas.size(), std::vector<std::optional<std::string>>(t.colunas.size()));
  t.lista = gtk_tree_view_new();
  gtk_widget_set_name(t.lista, "tabela-ordenavel-lista");
  gtk_tree_view_set_headers_clickable(GTK_TREE_VIEW(t.lista), TRUE);
  PangoLayout* medida = gtk_widget_create_pango_layout(t.lista, nullptr);
  const auto ordem = graficos::ordemDasLinhas(t.colunas, t.linhas, *t.estado);
  for (std::size_t c = 0; c < t.colunas.size(); ++c) {
    GtkCellRenderer* r = gtk_cell_renderer_text_new();
    if (t.colunas[c].numerica) g_object_set(r, "xalign", 1.0f, nullptr);
    GtkTreeViewColumn* coluna = gtk_tree_view_column_new();
    gtk_tree_view_column_pack_start(coluna, r, TRUE);
    auto* dado = new std::pair<Tabela*, std::size_t>(&t, c);
    gtk_tree_view_column_set_cell_data_func(coluna, r, dadoDaCelula, dado,
                                            [](gpointer p) { delete static_cast<std::pair<Tabela*, std::size_t>*>(p); });
    gtk_tree_view_column_set_alignment(coluna, t.colunas[c].numerica ? 1.0f : 0.0f);
    gtk_tree_view_column_set_clickable(coluna, TRUE);
    // Fixed widths (from the title and the first rows) let the list skip
    // measuring every row.
    int largura = 0;
    const std::string titulo = Idioma::texto(t.colunas[c].titulo) + " ▼";
    pango_layout_set_text(medida, titulo.c_str(), -1);
    pango_layout_get_pixel_size(medida, &largura, nullptr);
    for (std::size_t k = 0; k < std::min<std::size_t>(ordem.size(), 100); ++k) {
      int w = 0;
      pango_layout_set_text(medida, textoDaCelula(t, ordem[k], c).c_str(), -1);
      pango_layout_get_pixel_size(medida, &w, nullptr);
      largura = std::max(largura, w);
    }
    gtk_tree_view_column_set_sizing(coluna, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(coluna, largura + 32);
    gtk_tree_view_column_set_expand(coluna, TRUE);
    Tabela* tp = &t;
    auto* aoClicar = new std::function<void()>([tp, c] { aoOrdenar(*tp, c); });
    g_signal_connect_data(
        coluna, "clicked",
        G_CALLBACK(+[](GtkTreeViewColumn*, gpointer d) { (*static_cast<std::function<void()>*>(d))(); }), aoClicar,
        [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); }, static_cast<GConnectFlags>(0));
    gtk_tree_view_append_column(GTK_TREE_VIEW(t.lista), coluna);
    t.colunasDaLista.push_back(coluna);
  }
  g_object_unref(medida);
  gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(t.lista), TRUE);
  preencherLista(t);
}

void preencher(Tabela& t) {
  if (t.lista) {
    preencherLista(t);
    return;
  }
  for (std::size_t c = 0; c < t.cabecalhos.size(); ++c) {
    std::string texto = Idioma::texto(t.colunas[c].titulo);
    if (t.estado->colunaOrdenada == c) texto += t.estado->crescente ? " ▲" : " ▼";
    gtk_button_set_label(GTK_BUTTON(t.cabecalhos[c]), texto.c_str());
  }
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(t.grade));
  for (GList* l = filhos; l; l = l->next) {
    int topo = 0;
    gtk_container_child_get(GTK_CONTAINER(t.grade), GTK_WIDGET(l->data), "top-attach", &topo, nullptr);
    if (topo > 0) gtk_widget_destroy(GTK_WIDGET(l->data));
  }
  g_list_free(filhos);
  GtkGrid* grade = GTK_GRID(t.grade);
  int linha = 0;
  for (std::size_t i : graficos::ordemDasLinhas(t.colunas, t.linhas, *t.estado)) {
    ++linha;
    for (std::size_t c = 0; c < t.colunas.size(); ++c) {
      const ColunaTabela& coluna = t.colunas[c];
      GtkWidget* celula = coluna.celula ? coluna.celula(t.linhas[i]) : nullptr;
      if (!celula) celula = gtk_label_new("");
      gtk_widget_set_halign(celula, coluna.numerica ? GTK_ALIGN_END : GTK_ALIGN_START);
      gtk_widget_set_margin_start(celula, 8);
      gtk_widget_set_margin_end(celula, 8);
      gtk_grid_attach(grade, celula, static_cast<int>(c), linha, 1, 1);
    }
  }
  gtk_widget_show_all(t.grade);
}

// ---- key figures

struct Grade {
  int porLinha = 2;
  bool pendente = false;
};

void aoAlocarGrade(GtkWidget* caixa, GdkRectangle* area, gpointer p) {
  auto* g = static_cast<Grade*>(p);
  const int porLinha = graficos::cartoesPorLinha(area->width);
  if (porLinha == g->porLinha || g->pendente) return;
  g->pendente = true;
  // Changing the line length inside an allocation would nest layouts.
  g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      [](gpointer w) -> gboolean {
        auto* caixa = GTK_WIDGET(w);
        if (auto* g = static_cast<Grade*>(g_object_get_data(G_OBJECT(caixa), "grade-kpi-estado"))) {
          g->pendente = false;
          g->porLinha = graficos::cartoesPorLinha(gtk_widget_get_allocated_width(caixa));
          gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(caixa), static_cast<guint>(g->porLinha));
          gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(caixa), static_cast<guint>(g->porLinha));
        }
        return G_SOURCE_REMOVE;
      },
      g_object_ref(caixa), g_object_unref);
}

gboolean desenharValor(GtkWidget* w, cairo_t* cr, gpointer) {
  auto* layout = static_cast<PangoLayout*>(g_object_get_data(G_OBJECT(w), "kpi-layout"));
  if (!layout) return FALSE;
  int lw = 0, lh = 0;
  pango_layout_get_pixel_size(layout, &lw, &lh);
  const double largura = gtk_widget_get_allocated_width(w);
  const double altura = gtk_widget_get_allocated_height(w);
  const double escala = lw > largura && lw > 0 ? largura / lw : 1.0;
  GtkStyleContext* estilo = gtk_widget_get_style_context(w);
  GdkRGBA cor;
  gtk_style_context_get_color(estilo, gtk_style_context_get_state(estilo), &cor);
  pintar(cr, cor);
  cairo_translate(cr, 0, (altura - lh * escala) / 2);
  cairo_scale(cr, escala, escala);
  pango_cairo_show_layout(cr, layout);
  return FALSE;
}

GtkWidget* valorDoCartao(const std::string& valor) {
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_name(area, "kpi-valor");
  PangoLayout* layout = gtk_widget_create_pango_layout(area, valor.c_str());
  PangoFontDescription* fonte = pango_font_description_from_string("Bold 20");
  pango_layout_set_font_description(layout, fonte);
  pango_font_description_free(fonte);
  int lw = 0, lh = 0;
  pango_layout_get_pixel_size(layout, &lw, &lh);
  gtk_widget_set_size_request(area, 24, std::max(lh, 24));
  g_object_set_data_full(G_OBJECT(area), "kpi-layout", layout, g_object_unref);
  g_object_set_data_full(G_OBJECT(area), "kpi-texto", g_strdup(valor.c_str()), g_free);
  atk_object_set_name(gtk_widget_get_accessible(area), valor.c_str());
  g_signal_connect(area, "draw", G_CALLBACK(desenharValor), nullptr);
  return area;
}

std::string textoAnterior(const nlohmann::json& comparacao) {
  auto it = comparacao.find("anterior");
  if (it == comparacao.end() || it->is_null()) return "0";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

GtkWidget* CartaoKpi(const Kpi& kpi) {
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(cartao, kpi.chave.empty() ? "cartao-kpi" : kpi.chave.c_str());
  classe(cartao, "cartao-kpi");

  GtkWidget* r = apagado(Idioma::texto(kpi.rotulo), "kpi-rotulo");
  gtk_label_set_ellipsize(GTK_LABEL(r), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(r), TRUE);
  classe(r, "grafico-miudo");
  gtk_box_pack_start(GTK_BOX(cartao), r, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cartao), valorDoCartao(kpi.valor), FALSE, FALSE, 0);

  const nlohmann::json comparacao = analytics_formatos::mapa(kpi.comparacao);
  const nlohmann::json variacao = comparacao.contains("variacao") ? comparacao["variacao"] : nlohmann::json();
  const nlohmann::json anterior = comparacao.contains("anterior") ? comparacao["anterior"] : nlohmann::json();
  const std::string texto = textoVariacao(variacao, anterior);
  if (!texto.empty()) {
    const bool novo = texto == Idioma::texto(std::string_view("novo no período"));
    GtkWidget* linha =
        rotulo(novo ? texto : texto + " " + Idioma::texto(std::string_view("vs. anterior")), "kpi-variacao");
    gtk_label_set_ellipsize(GTK_LABEL(linha), PANGO_ELLIPSIZE_END);
    const double v = analytics_formatos::numero(variacao);
    const char* tom = "kpi-tom-neutro";
    if (v != 0) tom = (v > 0) == kpi.subirEhBom ? "kpi-tom-bom" : "kpi-tom-ruim";
    classe(linha, tom);
    const std::string dica = Idioma::texto(std::string_view("período anterior")) + ": " + textoAnterior(comparacao);
    gtk_widget_set_tooltip_text(linha, dica.c_str());
    gtk_box_pack_start(GTK_BOX(cartao), linha, FALSE, FALSE, 0);
  }
  if (!kpi.detalhe.empty()) {
    GtkWidget* d = apagado(kpi.detalhe, "kpi-detalhe");
    gtk_label_set_line_wrap(GTK_LABEL(d), TRUE);
    gtk_label_set_lines(GTK_LABEL(d), 2);
    gtk_label_set_ellipsize(GTK_LABEL(d), PANGO_ELLIPSIZE_END);
    gtk_label_set_max_width_chars(GTK_LABEL(d), 1);
    classe(d, "grafico-miudo");
    gtk_box_pack_start(GTK_BOX(cartao), d, FALSE, FALSE, 0);
  }
  std::string nome = Idioma::texto(kpi.rotulo) + ": " + kpi.valor;
  if (!texto.empty()) nome += ", " + texto;
  atk_object_set_name(gtk_widget_get_accessible(cartao), nome.c_str());
  return cartao;
}

} // namespace graficos_detalhe

GtkWidget* GraficoColunas(std::vector<Coluna> colunas, std::vector<std::string> series, int altura,
                          FormatoDoValor formato, std::shared_ptr<EstadoDoGrafico> estado) {
  using namespace graficos_detalhe;
  if (!estado) estado = std::make_shared<EstadoDoGrafico>();
  auto d = std::make_unique<Colunas>();
  d->colunas = std::move(colunas);
  d->series = std::move(series);
  d->altura = std::max(1, altura);
  d->formato = std::move(formato);
  d->maior = std::max(0.0, [&] {
    double m = 0;
    for (const Coluna& c : d->colunas) m = std::max(m, c.total());
    return m;
  }());
  const bool vazio = d->colunas.empty() || !(d->maior > 0);

  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(caixa, "grafico-colunas");
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(topo), cabecalho(*d), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), topo, FALSE, FALSE, 0);
  if (vazio) {
    gtk_box_pack_start(GTK_BOX(caixa), semDados("grafico-colunas-vazio", 60), FALSE, FALSE, 0);
    gtk_widget_show_all(caixa);
    return caixa;
  }

  GtkWidget* alternar = gtk_button_new();
  gtk_widget_set_name(alternar, "grafico-colunas-alternar");
  gtk_button_set_relief(GTK_BUTTON(alternar), GTK_RELIEF_NONE);
  gtk_widget_set_valign(alternar, GTK_ALIGN_CENTER);
  rotularAlternar(alternar, estado->verTabela);
  gtk_box_pack_end(GTK_BOX(topo), alternar, FALSE, FALSE, 0);

  GtkWidget* pilha = gtk_stack_new();
  gtk_stack_set_homogeneous(GTK_STACK(pilha), FALSE);
  GtkWidget* grafico = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_name(area, "grafico-colunas-desenho");
  gtk_widget_set_size_request(area, -1, d->altura);
  gtk_widget_set_has_tooltip(area, TRUE);
  const std::string nome = Idioma::texto(std::string_view("Gráfico")) + ": " + std::to_string(d->colunas.size()) + " " +
                           Idioma::texto(std::string_view("colunas")) + ", " +
                           Idioma::texto(std::string_view("máximo")) + " " + d->f(d->maior);
  atk_object_set_name(gtk_widget_get_accessible(area), nome.c_str());
  g_signal_connect(area, "draw", G_CALLBACK(desenharColunas), d.get());
  g_signal_connect(area, "query-tooltip", G_CALLBACK(dicaDaColuna), d.get());
  gtk_box_pack_start(GTK_BOX(grafico), area, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(grafico), eixo(*d), FALSE, FALSE, 0);
  gtk_stack_add_named(GTK_STACK(pilha), grafico, "grafico");
  gtk_box_pack_start(GTK_BOX(caixa), pilha, FALSE, FALSE, 0);
  Colunas* dados = d.get();
  g_object_set_data_full(G_OBJECT(caixa), "grafico-colunas-dados", d.release(),
                         [](gpointer p) { delete static_cast<Colunas*>(p); });
  // The table is built when first asked for: a year of days is a grid of
  // hundreds of labels nobody may open.
  auto comTabela = [pilha, dados] {
    if (gtk_stack_get_child_by_name(GTK_STACK(pilha), "tabela")) return;
    GtkWidget* tabela = tabelaDasColunas(*dados);
    gtk_widget_show_all(tabela);
    gtk_stack_add_named(GTK_STACK(pilha), tabela, "tabela");
  };
  if (estado->verTabela) comTabela();

  gtk::aoClicar(alternar, [pilha, alternar, estado, comTabela] {
    estado->verTabela = !estado->verTabela;
    if (estado->verTabela) comTabela();
    gtk_stack_set_visible_child_name(GTK_STACK(pilha), estado->verTabela ? "tabela" : "grafico");
    rotularAlternar(alternar, estado->verTabela);
  });
  gtk_widget_show_all(caixa);
  gtk_stack_set_visible_child_name(GTK_STACK(pilha), estado->verTabela ? "tabela" : "grafico");
  return caixa;
}

GtkWidget* BarrasRanking(std::vector<ItemRanking> itens) {
  using namespace graficos_detalhe;
  if (itens.empty()) {
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(caixa, "barras-ranking");
    gtk_box_pack_start(GTK_BOX(caixa),
                       apagado(Idioma::texto(std::string_view("Sem dados neste período")), "grafico-sem-dados"), FALSE,
                       FALSE, 0);
    gtk_widget_show_all(caixa);
    return caixa;
  }
  if (itens.size() > 10) itens.resize(10);
  double maior = 0;
  for (const ItemRanking& i : itens)
    if (std::isfinite(i.valor)) maior = std::max(maior, i.valor);

  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(caixa, "barras-ranking");
  for (const ItemRanking& item : itens) {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_VERTICAL, 3);
    gtk_widget_set_name(linha, "barras-ranking-linha");
    GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gchar* marcado = item.detalhe.empty()
                         ? g_markup_printf_escaped("<b>%s</b>", item.rotulo.c_str())
                         : g_markup_printf_escaped("<b>%s</b>  <small><span alpha=\"70%%\">%s</span></small>",
                                                   item.rotulo.c_str(), item.detalhe.c_str());
    GtkWidget* r = gtk_label_new(nullptr);
    gtk_label_set_markup(GTK_LABEL(r), marcado);
    g_free(marcado);
    gtk_widget_set_name(r, "barras-ranking-rotulo");
    gtk_label_set_xalign(GTK_LABEL(r), 0);
    gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
    gtk_label_set_lines(GTK_LABEL(r), 2);
    gtk_label_set_ellipsize(GTK_LABEL(r), PANGO_ELLIPSIZE_END);
    gtk_label_set_max_width_chars(GTK_LABEL(r), 1);
    gtk_box_pack_start(GTK_BOX(topo), r, TRUE, TRUE, 0);
    const std::string valor = graficos::textoDoValor(item);
    gtk_box_pack_end(GTK_BOX(topo), rotulo(valor, "barras-ranking-valor", 1), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), topo, FALSE, FALSE, 0);

    GtkWidget* barra = gtk_drawing_area_new();
    gtk_widget_set_name(barra, "barras-ranking-barra");
    gtk_widget_set_size_request(barra, -1, 6);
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

GtkWidget* TabelaOrdenavel(std::vector<ColunaTabela> colunas, std::vector<nlohmann::json> linhas, std::string chave,
                           std::string vazio, std::shared_ptr<EstadoDaTabela> estado) {
  using namespace graficos_detalhe;
  if (linhas.empty()) {
    GtkWidget* l = apagado(vazio, chave.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_widget_show(l);
    return l;
  }
  auto t = std::make_unique<Tabela>();
  t->colunas = std::move(colunas);
  t->linhas = std::move(linhas);
  t->estado = estado ? std::move(estado) : std::make_shared<EstadoDaTabela>();
  GtkWidget* cartao = gtk_frame_new(nullptr);
  gtk_widget_set_name(cartao, chave.c_str());
  gtk_frame_set_shadow_type(GTK_FRAME(cartao), GTK_SHADOW_NONE);
  classe(cartao, "tabela-ordenavel-cartao");
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  if (t->linhas.size() > kLinhasNaGrade) {
    criarLista(*t);
    // Thousands of rows scroll inside the card: a list as tall as all of
    // them would need a window taller than any display can back.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), 480);
    gtk_container_add(GTK_CONTAINER(rolagem), t->lista);
  } else {
    t->grade = gtk_grid_new();
    gtk_widget_set_name(t->grade, "tabela-ordenavel-grade");
    gtk_grid_set_row_spacing(GTK_GRID(t->grade), 6);
    gtk_widget_set_margin_bottom(t->grade, 6);
    gtk_container_add(GTK_CONTAINER(rolagem), t->grade);
    criarCabecalhos(*t);
    preencher(*t);
  }
  gtk_container_add(GTK_CONTAINER(cartao), rolagem);
  g_object_set_data_full(G_OBJECT(cartao), "tabela-ordenavel", t.release(),
                         [](gpointer p) { delete static_cast<Tabela*>(p); });
  gtk_widget_show_all(cartao);
  return cartao;
}

GtkWidget* GradeKpi(std::vector<Kpi> kpis) {
  using namespace graficos_detalhe;
  GtkWidget* grade = gtk_flow_box_new();
  gtk_widget_set_name(grade, "grade-kpi");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(grade), GTK_SELECTION_NONE);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(grade), TRUE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(grade), 10);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(grade), 10);
  gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(grade), 2);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(grade), 2);
  for (const Kpi& k : kpis) {
    GtkWidget* cartao = CartaoKpi(k);
    gtk_container_add(GTK_CONTAINER(grade), cartao);
    gtk_widget_set_can_focus(gtk_widget_get_parent(cartao), FALSE);
  }
  auto* estado = new Grade;
  g_object_set_data_full(G_OBJECT(grade), "grade-kpi-estado", estado, [](gpointer p) { delete static_cast<Grade*>(p); });
  g_signal_connect(grade, "size-allocate", G_CALLBACK(aoAlocarGrade), estado);
  gtk_widget_show_all(grade);
  return grade;
}

} // namespace zerezi
