#include "ui/uso/pecas_do_uso.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "base/numeros.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/uso/contas_do_uso.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::uso {

using nlohmann::json;

std::string rgba(std::uint32_t argb, double opacidade) {
  char buf[64];
  const double a = ((argb >> 24) & 0xFF) / 255.0 * opacidade;
  std::snprintf(buf, sizeof buf, "rgba(%u,%u,%u,", (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
  return buf + base::decimalFixo(a, 3) + ")"; // a point in any locale
}

namespace {

GtkWidget* rotuloSimples(const std::string& texto, const char* nome) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  return l;
}

} // namespace

GtkWidget* rotuloDeSecao(const std::string& texto, const char* nome) {
  GtkWidget* l = rotuloSimples(texto, nome);
  estiloLocal(l, "font-size: 11pt; font-weight: bold; letter-spacing: 0.8px; color: alpha(@theme_fg_color, 0.6);"
                 "margin-top: 14px;");
  return l;
}

GtkWidget* linhaApagada(const std::string& texto, bool pequeno, const char* nome) {
  GtkWidget* l = rotuloSimples(texto, nome);
  estiloLocal(l, std::string("color: alpha(@theme_fg_color, 0.6);") + (pequeno ? " font-size: smaller;" : ""));
  return l;
}

GtkWidget* faixa(const char* icone, const std::string& cor, const std::string& texto, const char* nome) {
  GtkWidget* b = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(b, nome);
  estiloLocal(b, "background-color: alpha(" + cor + ", 0.12); border-radius: 10px; padding: 10px 12px;");
  GtkWidget* i = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON);
  estiloLocal(i, "color: " + cor + ";");
  gtk_widget_set_valign(i, GTK_ALIGN_START);
  GtkWidget* l = rotuloSimples(texto, "faixa-texto");
  gtk_box_pack_start(GTK_BOX(b), i, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(b), l, TRUE, TRUE, 0);
  return b;
}

GtkWidget* caixa(const std::string& valor, const std::string& rotulo, const char* nome) {
  GtkWidget* b = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(b, nome);
  estiloLocal(b, "background-color: alpha(@theme_fg_color, 0.05); border-radius: 12px; padding: 14px;");
  GtkWidget* v = gtk_label_new(valor.c_str());
  gtk_widget_set_name(v, "valor");
  estiloLocal(v, "font-size: 20pt; font-weight: 800;");
  GtkWidget* r = gtk_label_new(rotulo.c_str());
  gtk_widget_set_name(r, "rotulo");
  gtk_label_set_justify(GTK_LABEL(r), GTK_JUSTIFY_CENTER);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  estiloLocal(r, "font-size: smaller; color: alpha(@theme_fg_color, 0.6);");
  gtk_box_pack_start(GTK_BOX(b), v, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(b), r, FALSE, FALSE, 0);
  return b;
}

GtkWidget* parLado(GtkWidget* a, GtkWidget* b) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_box_set_homogeneous(GTK_BOX(linha), TRUE);
  gtk_box_pack_start(GTK_BOX(linha), a, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(linha), b, TRUE, TRUE, 0);
  return linha;
}

GtkWidget* caixaComDivisorias(const std::vector<GtkWidget*>& filhos, const char* nome) {
  GtkWidget* b = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(b, nome);
  estiloLocal(b, "border: 1px solid alpha(@theme_fg_color, 0.15); border-radius: 12px;");
  bool primeiro = true;
  for (GtkWidget* f : filhos) {
    if (!primeiro) gtk_box_pack_start(GTK_BOX(b), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
    primeiro = false;
    gtk_container_set_border_width(GTK_CONTAINER(f), 12);
    gtk_box_pack_start(GTK_BOX(b), f, FALSE, FALSE, 0);
  }
  return b;
}

namespace {

struct Barra {
  double fracao;
  std::string cor; // empty: the theme's error colour
  double opacidade;
};

gboolean desenharBarra(GtkWidget* w, cairo_t* cr, gpointer dado) {
  const auto* b = static_cast<const Barra*>(dado);
  const double largura = gtk_widget_get_allocated_width(w), altura = gtk_widget_get_allocated_height(w);
  GtkStyleContext* ctx = gtk_widget_get_style_context(w);
  GdkRGBA texto{}, cor{};
  gtk_style_context_get_color(ctx, gtk_style_context_get_state(ctx), &texto);
  if (b->cor.empty()) {
    if (!gtk_style_context_lookup_color(ctx, "error_color", &cor)) gdk_rgba_parse(&cor, "#c01c28");
  } else {
    gdk_rgba_parse(&cor, b->cor.c_str());
  }
  auto arredondado = [&](double w0) {
    const double r = std::min(altura / 2, w0 / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, w0 - r, r, r, -G_PI / 2, G_PI / 2);
    cairo_arc(cr, r, altura - r, r, G_PI / 2, 3 * G_PI / 2);
    cairo_close_path(cr);
  };
  cairo_set_source_rgba(cr, texto.red, texto.green, texto.blue, 0.15);
  arredondado(largura);
  cairo_fill(cr);
  const double cheio = largura * std::clamp(b->fracao, 0.0, 1.0);
  if (cheio > 0) {
    cairo_set_source_rgba(cr, cor.red, cor.green, cor.blue, cor.alpha * b->opacidade);
    arredondado(cheio);
    cairo_fill(cr);
  }
  return FALSE;
}

std::string diaCurto(const std::string& dia) {
  int a = 0, m = 0, d = 0;
  char resto = 0;
  if (std::sscanf(dia.c_str(), "%4d-%2d-%2d%c", &a, &m, &d, &resto) != 3) return dia;
  const std::chrono::year_month_day ymd{std::chrono::year{a}, std::chrono::month{static_cast<unsigned>(m)},
                                        std::chrono::day{static_cast<unsigned>(d)}};
  if (!ymd.ok()) return dia;
  return formatos::formatarData(std::chrono::local_days{ymd}, {.incluirAno = false});
}

} // namespace

GtkWidget* barraFina(double fracao, const std::string& cor, int altura, double opacidade) {
  GtkWidget* a = gtk_drawing_area_new();
  gtk_widget_set_size_request(a, -1, altura);
  g_signal_connect_data(a, "draw", G_CALLBACK(desenharBarra), new Barra{fracao, cor, opacidade},
                        [](gpointer d, GClosure*) { delete static_cast<Barra*>(d); }, GConnectFlags{});
  return a;
}

std::string corDoMedidor(std::int64_t usado, std::int64_t teto) {
  if (teto <= 0) return "#2563EB";
  const double f = std::clamp(static_cast<double>(usado) / static_cast<double>(teto), 0.0, 1.0);
  if (f >= 1.0) return "";
  if (f >= 0.75) return "#B45309";
  return "#16A34A";
}

GtkWidget* medidor(const Medidor& m, const char* nome) {
  GtkWidget* b = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(b, nome);
  estiloLocal(b, "border: 1px solid alpha(@theme_fg_color, 0.15); border-radius: 12px; padding: 12px;");
  const bool comTeto = m.teto > 0;
  const double fracao =
      comTeto ? std::clamp(static_cast<double>(m.usado) / static_cast<double>(m.teto), 0.0, 1.0) : 1.0;
  const std::string cor = corDoMedidor(m.usado, m.teto);
  const std::string corCss = cor.empty() ? "@error_color" : cor;

  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* rotulo = gtk_label_new(m.rotulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  estiloLocal(rotulo, "font-weight: 600;");
  const std::string valor = std::to_string(m.usado) + (comTeto ? " / " + std::to_string(m.teto) : "");
  GtkWidget* v = gtk_label_new(valor.c_str());
  gtk_widget_set_name(v, "medidor-valor");
  estiloLocal(v, "font-weight: 800; color: " + corCss + ";");
  gtk_box_pack_start(GTK_BOX(topo), rotulo, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(topo), v, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(b), topo, FALSE, FALSE, 0);

  GtkWidget* barra = barraFina(fracao, cor, 6, comTeto ? 1.0 : 0.35);
  gtk_widget_set_name(barra, "medidor-barra");
  gtk_box_pack_start(GTK_BOX(b), barra, FALSE, FALSE, 0);

  std::string linha;
  if (comTeto) {
    const std::int64_t resta = std::clamp<std::int64_t>(m.teto - m.usado, 0, m.teto);
    linha = std::to_string(std::lround(fracao * 100)) + "% · " + std::to_string(resta) + " " + m.unidade + " " +
            t("restantes");
  } else {
    linha = m.unidade + " · " + t("sem teto");
  }
  GtkWidget* l = linhaApagada(linha, false, "medidor-linha");
  if (comTeto) estiloLocal(l, "color: " + corCss + ";");
  gtk_box_pack_start(GTK_BOX(b), l, FALSE, FALSE, 0);
  if (!m.detalhe.empty()) gtk_box_pack_start(GTK_BOX(b), linhaApagada(m.detalhe, true, "medidor-detalhe"), FALSE, FALSE, 0);
  if (!m.reinicia.empty())
    gtk_box_pack_start(GTK_BOX(b), linhaApagada(std::string(t("Reinicia")) + " " + m.reinicia, true, "medidor-reinicia"),
                       FALSE, FALSE, 0);
  return b;
}

namespace {

// One bar a day, drawn rather than laid out: a year of days must neither
// widen the page nor cost a widget per day.
struct BarrasDoDia {
  std::vector<std::int64_t> valores;
  std::vector<std::string> dias;
  std::int64_t escala = 1;
};

constexpr int kAlturaDasBarras = 108;
constexpr double kEspacoEntreBarras = 3;

double larguraDaBarra(const BarrasDoDia& b, int largura) {
  const double n = static_cast<double>(b.valores.size());
  return std::max(1.0, (largura - kEspacoEntreBarras * (n - 1)) / n);
}

gboolean desenharBarras(GtkWidget* area, cairo_t* cr, gpointer dados) {
  const auto& b = *static_cast<const BarrasDoDia*>(dados);
  const int largura = gtk_widget_get_allocated_width(area);
  const double w = larguraDaBarra(b, largura);
  const double passo = b.valores.size() > 1 ? (largura - w) / static_cast<double>(b.valores.size() - 1) : 0;
  GtkStyleContext* estilo = gtk_widget_get_style_context(area);
  GdkRGBA texto;
  gtk_style_context_get_color(estilo, gtk_style_context_get_state(estilo), &texto);
  PangoLayout* camada = gtk_widget_create_pango_layout(area, nullptr);
  PangoFontDescription* fonte = pango_font_description_from_string("7");
  pango_layout_set_font_description(camada, fonte);
  pango_font_description_free(fonte);
  for (std::size_t i = 0; i < b.valores.size(); ++i) {
    const std::int64_t v = b.valores[i];
    const double h = std::clamp(static_cast<double>(v) / static_cast<double>(b.escala) * 84, 2.0, 84.0);
    const double x = static_cast<double>(i) * passo;
    const double y = kAlturaDasBarras - h;
    const double r = std::min({3.0, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -G_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, G_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, G_PI / 2, G_PI);
    cairo_arc(cr, x + r, y + r, r, G_PI, 3 * G_PI / 2);
    cairo_close_path(cr);
    cairo_pattern_t* degrade = cairo_pattern_create_linear(0, kAlturaDasBarras, 0, y);
    cairo_pattern_add_color_stop_rgb(degrade, 0, 0x25 / 255.0, 0x63 / 255.0, 0xEB / 255.0);
    cairo_pattern_add_color_stop_rgb(degrade, 1, 0x2D / 255.0, 0xD4 / 255.0, 0xBF / 255.0);
    cairo_set_source(cr, degrade);
    cairo_fill(cr);
    cairo_pattern_destroy(degrade);
    if (v < 1) continue;
    // The value stands over its bar only where it fits.
    pango_layout_set_text(camada, std::to_string(v).c_str(), -1);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(camada, &tw, &th);
    if (tw > w + kEspacoEntreBarras) continue;
    cairo_set_source_rgba(cr, texto.red, texto.green, texto.blue, 0.6);
    cairo_move_to(cr, x + (w - tw) / 2, y - th - 1);
    pango_cairo_show_layout(cr, camada);
  }
  g_object_unref(camada);
  return TRUE;
}

gboolean dicaDasBarras(GtkWidget* area, gint x, gint, gboolean, GtkTooltip* dica, gpointer dados) {
  const auto& b = *static_cast<const BarrasDoDia*>(dados);
  if (b.valores.empty()) return FALSE;
  const int largura = gtk_widget_get_allocated_width(area);
  const double w = larguraDaBarra(b, largura);
  const double passo = b.valores.size() > 1 ? (largura - w) / static_cast<double>(b.valores.size() - 1) : 0;
  std::size_t i = passo > 0 ? static_cast<std::size_t>(std::clamp((x - w / 2) / passo + 0.5, 0.0,
                                                                   static_cast<double>(b.valores.size() - 1)))
                            : 0;
  const std::string texto = b.dias[i] + ": " + std::to_string(b.valores[i]);
  gtk_tooltip_set_text(dica, texto.c_str());
  return TRUE;
}

} // namespace

GtkWidget* barras(const std::vector<json>& serie, const char* membro, const char* nome) {
  if (serie.empty()) return linhaApagada(t("Sem movimento ainda."), false, nome);
  auto* b = new BarrasDoDia;
  for (const json& d : serie) {
    b->valores.push_back(n(d, membro));
    b->dias.push_back(texto(d, "dia"));
    b->escala = std::max(b->escala, b->valores.back());
  }
  GtkWidget* caixaDoGrafico = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(caixaDoGrafico, nome);
  estiloLocal(caixaDoGrafico, "background-color: alpha(@theme_fg_color, 0.04); border-radius: 12px; padding: 12px;");
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_name(area, "barras-do-dia");
  gtk_widget_set_size_request(area, -1, kAlturaDasBarras);
  gtk_widget_set_has_tooltip(area, TRUE);
  g_object_set_data_full(G_OBJECT(area), "zerezi-barras", b, [](gpointer p) { delete static_cast<BarrasDoDia*>(p); });
  g_signal_connect(area, "draw", G_CALLBACK(desenharBarras), b);
  g_signal_connect(area, "query-tooltip", G_CALLBACK(dicaDasBarras), b);
  const std::string resumo = b->dias.front() + " – " + b->dias.back();
  atk_object_set_name(gtk_widget_get_accessible(area), resumo.c_str());
  gtk_box_pack_start(GTK_BOX(caixaDoGrafico), area, FALSE, FALSE, 0);
  GtkWidget* pe = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(pe), linhaApagada(diaCurto(texto(serie.front(), "dia")), true, "barras-inicio"), TRUE,
                     TRUE, 0);
  GtkWidget* fim = linhaApagada(t("hoje"), true, "barras-fim");
  gtk_label_set_xalign(GTK_LABEL(fim), 1);
  gtk_box_pack_end(GTK_BOX(pe), fim, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixaDoGrafico), pe, FALSE, FALSE, 0);
  return caixaDoGrafico;
}

GtkWidget* marcaDoModeloVista(const std::string& nomeDeExibicao, const std::string& chaveDoIcone, int tamanho) {
  const Marca m = marcaDoModelo(nomeDeExibicao, chaveDoIcone);
  GtkWidget* b = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(b, "marca-do-modelo");
  gtk_widget_set_size_request(b, tamanho, tamanho);
  gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(b, GTK_ALIGN_CENTER);
  estiloLocal(b, "background-color: " + rgba(m.cor, 0.16) + "; border-radius: " + std::to_string(tamanho / 4) + "px;");
  GtkWidget* dentro = nullptr;
  if (m.icone) {
    dentro = gtk_image_new_from_icon_name(m.icone->c_str(), GTK_ICON_SIZE_BUTTON);
    gtk_image_set_pixel_size(GTK_IMAGE(dentro), tamanho / 2);
  } else {
    dentro = gtk_label_new(m.iniciais.c_str());
    gtk_widget_set_name(dentro, "marca-iniciais");
  }
  estiloLocal(dentro, "color: " + rgba(m.cor) + "; font-weight: bold; font-size: " +
                          std::to_string(static_cast<int>(tamanho * 0.34)) + "px;");
  gtk_widget_set_valign(dentro, GTK_ALIGN_CENTER);
  gtk_box_set_center_widget(GTK_BOX(b), dentro);
  gtk_widget_set_tooltip_text(b, nomeDeExibicao.c_str());
  return b;
}

} // namespace zerezi::uso
