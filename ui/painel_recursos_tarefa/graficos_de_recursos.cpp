#include "ui/painel_recursos_tarefa/graficos_de_recursos.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::graficos_de_recursos {
namespace {

constexpr std::int64_t kJanelaMs = 30 * 60 * 1000;
constexpr std::int64_t kEmendaMs = 35 * 1000;

std::optional<double> finito(std::optional<double> v) {
  if (v && std::isfinite(*v)) return v;
  return std::nullopt;
}

struct Grafico {
  ValorDaAmostra tarefa;
  ValorDaAmostra computador;
  std::optional<double> topoFixo;
  std::vector<AmostraRecursosTarefa> amostras;
};

void corDe(cairo_t* cr, const char* hex) {
  GdkRGBA c{};
  gdk_rgba_parse(&c, hex);
  gdk_cairo_set_source_rgba(cr, &c);
}

const char* corDaGrade() { return gtk::temaEscuro() ? "#44474E" : "#C4C7CE"; }

void desenharTracos(cairo_t* cr, const std::vector<Traco>& tr, double largura) {
  cairo_set_line_width(cr, largura);
  for (const Traco& t : tr) {
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (i == 0)
        cairo_move_to(cr, t[i].x, t[i].y);
      else
        cairo_line_to(cr, t[i].x, t[i].y);
    }
    cairo_stroke(cr);
    for (const Ponto& p : t) {
      cairo_arc(cr, p.x, p.y, 1.5, 0, 2 * G_PI);
      cairo_fill(cr);
    }
  }
}

gboolean desenharGrafico(GtkWidget* w, cairo_t* cr, gpointer dado) {
  const auto& g = *static_cast<Grafico*>(dado);
  const double l = gtk_widget_get_allocated_width(w);
  const double a = gtk_widget_get_allocated_height(w);
  corDe(cr, corDaGrade());
  cairo_set_line_width(cr, 1);
  for (double f : {1.0 / 3, 2.0 / 3, 1.0}) {
    const double y = std::min(std::floor(a * f) + 0.5, a - 0.5);
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, l, y);
  }
  cairo_stroke(cr);
  if (g.amostras.empty()) return FALSE;
  const double t = topo(g.amostras, {g.tarefa, g.computador}, g.topoFixo);
  corDe(cr, "#1774C8");
  desenharTracos(cr, tracos(g.amostras, g.tarefa, t, l, a), 2);
  corDe(cr, "#16815A");
  desenharTracos(cr, tracos(g.amostras, g.computador, t, l, a), 2);
  return FALSE;
}

struct Serie {
  std::vector<std::optional<double>> valores;
  std::optional<double> topoFixo;
};

gboolean desenharSerie(GtkWidget* w, cairo_t* cr, gpointer dado) {
  const auto& s = *static_cast<Serie*>(dado);
  const double l = gtk_widget_get_allocated_width(w);
  const double a = gtk_widget_get_allocated_height(w);
  double maior = 0;
  int finitos = 0;
  for (const auto& v : s.valores)
    if (finito(v)) {
      ++finitos;
      maior = std::max(maior, *v);
    }
  if (finitos < 2) return FALSE;
  const double t = s.topoFixo ? *s.topoFixo : std::max(maior, 1.0) * 1.1;
  GdkRGBA cor{};
  GtkStyleContext* estilo = gtk_widget_get_style_context(w);
  if (!gtk_style_context_lookup_color(estilo, "theme_selected_bg_color", &cor)) gdk_rgba_parse(&cor, "#2563EB");
  gdk_cairo_set_source_rgba(cr, &cor);
  cairo_set_line_width(cr, 1.6);
  const std::size_t n = s.valores.size();
  bool caneta = false;
  for (std::size_t i = 0; i < n; ++i) {
    const auto v = finito(s.valores[i]);
    if (!v) {
      caneta = false;
      continue;
    }
    const double x = n == 1 ? 0 : static_cast<double>(i) * l / static_cast<double>(n - 1);
    const double y = (1 - std::clamp(*v / t, 0.0, 1.0)) * a;
    if (caneta)
      cairo_line_to(cr, x, y);
    else
      cairo_move_to(cr, x, y);
    caneta = true;
  }
  cairo_stroke(cr);
  return FALSE;
}

} // namespace

double topo(const std::vector<AmostraRecursosTarefa>& amostras, const std::vector<ValorDaAmostra>& series,
            std::optional<double> fixo) {
  if (fixo) return *fixo;
  double maior = 1.0;
  for (const auto& a : amostras)
    for (const auto& s : series)
      if (auto v = finito(s(a))) maior = std::max(maior, *v);
  return maior * 1.1;
}

std::vector<Traco> tracos(const std::vector<AmostraRecursosTarefa>& amostras, const ValorDaAmostra& valor, double topo,
                          double largura, double altura) {
  std::vector<Traco> r;
  if (amostras.empty()) return r;
  const std::int64_t ultimo = amostras.back().quando;
  const double span =
      static_cast<double>(std::clamp<std::int64_t>(ultimo - amostras.front().quando, 10'000, 1'800'000));
  std::optional<std::int64_t> anterior;
  for (const auto& a : amostras) {
    const auto v = finito(valor(a));
    if (!v) {
      anterior.reset();
      continue;
    }
    const double x = largura * std::clamp(1 - static_cast<double>(ultimo - a.quando) / span, 0.0, 1.0);
    const double y = altura * std::clamp(1 - *v / topo, 0.0, 1.0);
    if (!anterior || a.quando - *anterior >= kEmendaMs) r.emplace_back();
    r.back().push_back({x, y});
    anterior = a.quando;
  }
  return r;
}

GtkWidget* grafico(ValorDaAmostra tarefa, ValorDaAmostra computador, std::optional<double> topoFixo) {
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_name(area, "recursos-grafico");
  gtk_widget_set_size_request(area, -1, 70);
  auto* g = new Grafico{std::move(tarefa), std::move(computador), topoFixo, {}};
  g_object_set_data(G_OBJECT(area), "grafico", g);
  g_signal_connect_data(
      area, "draw", G_CALLBACK(desenharGrafico), g, [](gpointer d, GClosure*) { delete static_cast<Grafico*>(d); },
      GConnectFlags(0));
  return area;
}

void darAmostras(GtkWidget* area, std::vector<AmostraRecursosTarefa> amostras) {
  auto* g = static_cast<Grafico*>(g_object_get_data(G_OBJECT(area), "grafico"));
  if (!g) return;
  const bool igual = g->amostras.size() == amostras.size() &&
                     (amostras.empty() || g->amostras.back().quando == amostras.back().quando);
  g->amostras = std::move(amostras);
  if (!igual) gtk_widget_queue_draw(area);
}

GtkWidget* rotuloPequeno(const std::string& texto, bool apagado) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  GtkStyleContext* e = gtk_widget_get_style_context(r);
  if (apagado) gtk_style_context_add_class(e, "dim-label");
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_scale_new(PANGO_SCALE_SMALL));
  gtk_label_set_attributes(GTK_LABEL(r), attrs);
  pango_attr_list_unref(attrs);
  return r;
}

GtkWidget* graficosDaTarefa(const std::vector<AmostraRecursosTarefa>& amostras) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(caixa, "recursos-graficos");
  const AmostraRecursosTarefa* s = amostras.empty() ? nullptr : &amostras.back();
  auto opt = [](auto v) -> std::optional<double> {
    if (v) return static_cast<double>(*v);
    return std::nullopt;
  };
  auto gb = [](std::optional<double> mb) -> std::optional<double> {
    if (mb) return *mb / 1024.0;
    return std::nullopt;
  };
  auto linha = [&](const char* nome, const std::string& texto) {
    GtkWidget* r = rotuloPequeno(texto, false);
    gtk_widget_set_name(r, nome);
    gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
  };
  auto chart = [&](ValorDaAmostra tarefa, ValorDaAmostra comp, std::optional<double> fixo) {
    GtkWidget* g = grafico(std::move(tarefa), std::move(comp), fixo);
    darAmostras(g, amostras);
    gtk_box_pack_start(GTK_BOX(caixa), g, FALSE, FALSE, 0);
  };
  const std::string tarefa = t("Tarefa"), computador = t("Computador");
  linha("recursos-cpu", std::string(t("CPU")) + " · " + tarefa + ": " +
                            medidaDoPainel(s ? s->cpuTarefa : std::nullopt, "%") + " · " + computador + ": " +
                            medidaDoPainel(s ? s->cpuPc : std::nullopt, "%"));
  chart([](const AmostraRecursosTarefa& a) { return a.cpuTarefa; },
        [](const AmostraRecursosTarefa& a) { return a.cpuPc; }, 100.0);
  linha("recursos-memoria", std::string(t("Memória")) + " · " + tarefa + ": " +
                                medidaDoPainel(s ? opt(s->memoriaTarefaMb) : std::nullopt, "MB") + " · " + computador +
                                ": " + medidaDoPainel(s ? opt(s->memoryPcMb) : std::nullopt, "MB"));
  chart([opt](const AmostraRecursosTarefa& a) { return opt(a.memoriaTarefaMb); },
        [opt](const AmostraRecursosTarefa& a) { return opt(a.memoryPcMb); }, std::nullopt);
  linha("recursos-disco", std::string(t("Disco livre no computador")) + ": " +
                              medidaDoPainel(s ? gb(opt(s->freeDiskMb)) : std::nullopt, "GB"));
  chart([gb](const AmostraRecursosTarefa& a) { return gb(a.discoTarefaMb); },
        [gb, opt](const AmostraRecursosTarefa& a) { return gb(opt(a.freeDiskMb)); }, std::nullopt);
  if (s && s->discoTarefaMb)
    linha("recursos-saida", std::string(t("Saída da tarefa em disco")) + ": " + medidaDoPainel(s->discoTarefaMb, "MB"));
  if (!s) linha("recursos-aguardando", t("Aguardando a primeira medição."));
  GtkWidget* legenda = rotuloPequeno(t("Tarefa em azul · computador em verde."));
  gtk_widget_set_name(legenda, "recursos-legenda");
  gtk_box_pack_start(GTK_BOX(caixa), legenda, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* linhaMedida(const char* nome, const std::string& rotulo, const std::string& valor,
                       std::optional<double> fracao, const std::vector<std::optional<double>>& historia,
                       std::optional<double> topoFixo) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 3);
  gtk_widget_set_name(caixa, nome);
  GtkWidget* topoDaLinha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(topoDaLinha), rotuloPequeno(rotulo, false), FALSE, FALSE, 0);
  GtkWidget* v = gtk_label_new(nullptr);
  gtk_widget_set_name(v, "medida-valor");
  gchar* m = g_markup_printf_escaped("<b>%s</b>", valor.c_str());
  gtk_label_set_markup(GTK_LABEL(v), m);
  g_free(m);
  gtk_label_set_ellipsize(GTK_LABEL(v), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(v), 1);
  gtk_box_pack_end(GTK_BOX(topoDaLinha), v, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), topoDaLinha, FALSE, FALSE, 0);
  const auto numeros =
      std::count_if(historia.begin(), historia.end(), [](const auto& x) { return finito(x).has_value(); });
  if (numeros >= 2) {
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_name(area, "medida-serie");
    gtk_widget_set_size_request(area, -1, 26);
    auto* s = new Serie{historia, topoFixo};
    g_signal_connect_data(
        area, "draw", G_CALLBACK(desenharSerie), s, [](gpointer d, GClosure*) { delete static_cast<Serie*>(d); },
        GConnectFlags(0));
    gtk_box_pack_start(GTK_BOX(caixa), area, FALSE, FALSE, 0);
  } else {
    GtkWidget* barra = gtk_level_bar_new_for_interval(0, 1);
    gtk_widget_set_name(barra, "medida-barra");
    gtk_widget_set_size_request(barra, -1, 4);
    gtk_level_bar_set_value(GTK_LEVEL_BAR(barra), std::clamp(finito(fracao).value_or(0.0), 0.0, 1.0));
    atk_object_set_name(gtk_widget_get_accessible(barra), rotulo.c_str());
    gtk_box_pack_start(GTK_BOX(caixa), barra, FALSE, FALSE, 0);
  }
  return caixa;
}

std::vector<AmostraRecursosTarefa> recentes(const std::string& tarefaId, std::int64_t agora) {
  std::vector<AmostraRecursosTarefa> r;
  for (const auto& a : RecursosTarefaLonga::instance().de(tarefaId))
    if (agora - a.quando <= kJanelaMs) r.push_back(a);
  std::stable_sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.quando < b.quando; });
  return r;
}

} // namespace zerezi::graficos_de_recursos
