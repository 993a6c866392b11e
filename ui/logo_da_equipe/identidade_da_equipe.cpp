#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/equipe/cores.hpp"
#include "ui/equipe/imagem_em_troca.hpp"
#include "ui/equipe/logo_da_equipe.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace identidade_da_equipe_detalhe {

constexpr const char* kEstado = "zerezi-logo-da-equipe";
constexpr double kRaio = 0.28;
constexpr double kRumoAoBranco = 0.28;
constexpr int kAmostra = 34;

struct Logo {
  explicit Logo(GtkWidget* area) : area(area), imagem(area, area) {}
  OpcoesDaLogo o;
  GtkWidget* area;
  ImagemEmTroca imagem;
};

double canal(std::uint8_t v) { return v / 255.0; }
double clareado(std::uint8_t v) { return (v + (255 - v) * kRumoAoBranco) / 255.0; }

gboolean desenharLogo(GtkWidget* area, cairo_t* cr, gpointer dados) {
  auto* l = static_cast<Logo*>(dados);
  l->imagem.tentarDeNovo();
  const double s = l->o.tamanho;
  const double x = std::max(0.0, std::floor((gtk_widget_get_allocated_width(area) - s) / 2));
  cairo_translate(cr, x, 0);
  gtk::retanguloArredondado(cr, 0, 0, s, s, kRaio * s);
  cairo_clip(cr);
  if (GdkPixbuf* p = l->imagem.imagem()) {
    pintarCobrindo(cr, p, s);
    return FALSE;
  }
  const CorRgb c = corDaEquipe(l->o.semente, l->o.cor);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, s, s);
  cairo_pattern_add_color_stop_rgb(g, 0, canal(c.r), canal(c.g), canal(c.b));
  cairo_pattern_add_color_stop_rgb(g, 1, clareado(c.r), clareado(c.g), clareado(c.b));
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  pintarInicial(cr, area, inicialDe(l->o.nome), s, 0.44 * s, PANGO_WEIGHT_ULTRABOLD, 1, 1, 1);
  return FALSE;
}

void aplicar(Logo* l, const OpcoesDaLogo& o) {
  l->o = o;
  const int lado = std::max(1, int(std::ceil(o.tamanho - 1e-6)));
  gtk_widget_set_size_request(l->area, lado, lado);
  atk_object_set_name(gtk_widget_get_accessible(l->area), o.nome.c_str());
  l->imagem.pedir(o.bytes, o.foto, int(std::lround(3 * o.tamanho)));
  gtk_widget_queue_draw(l->area);
}

struct Amostra {
  CorRgb cor;
  bool selecionada = false;
  bool automatica = false;
};

// A check mark 18 wide, centred in the swatch.
void pintarVisto(cairo_t* cr, double centro) {
  constexpr double k = 18.0 / 24;
  cairo_save(cr);
  cairo_translate(cr, centro - 9, centro - 9);
  cairo_scale(cr, k, k);
  cairo_move_to(cr, 5, 12.5);
  cairo_line_to(cr, 9.5, 17);
  cairo_line_to(cr, 19, 7.5);
  cairo_restore(cr);
  cairo_set_line_width(cr, 2.4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// A four-pointed star at (x, y) reaching `r` from its centre.
void estrela(cairo_t* cr, double x, double y, double r) {
  const double m = r * 0.28;
  cairo_move_to(cr, x, y - r);
  cairo_curve_to(cr, x + m * 0.3, y - m, x + m, y - m * 0.3, x + r, y);
  cairo_curve_to(cr, x + m, y + m * 0.3, x + m * 0.3, y + m, x, y + r);
  cairo_curve_to(cr, x - m * 0.3, y + m, x - m, y + m * 0.3, x - r, y);
  cairo_curve_to(cr, x - m, y - m * 0.3, x - m * 0.3, y - m, x, y - r);
  cairo_close_path(cr);
}

// The sparkle of the automatic colour, 15 wide: one large star, two small.
void pintarBrilho(cairo_t* cr, double centro) {
  const double o = centro - 7.5;
  estrela(cr, o + 6.2, o + 8.8, 5.6);
  estrela(cr, o + 12, o + 3, 2.6);
  estrela(cr, o + 12.4, o + 12.4, 2.2);
  cairo_fill(cr);
}

gboolean desenharAmostra(GtkWidget* area, cairo_t* cr, gpointer dados) {
  const auto* a = static_cast<const Amostra*>(dados);
  const double d = kAmostra, c = d / 2;
  cairo_set_source_rgb(cr, canal(a->cor.r), canal(a->cor.g), canal(a->cor.b));
  cairo_arc(cr, c, c, c, 0, 2 * G_PI);
  cairo_fill(cr);
  if (a->selecionada) {
    GdkRGBA borda{0, 0, 0, 1};
    gtk_style_context_get_color(gtk_widget_get_style_context(area), gtk_widget_get_state_flags(area), &borda);
    borda.alpha = 1;
    gdk_cairo_set_source_rgba(cr, &borda);
    cairo_set_line_width(cr, 2.5);
    cairo_arc(cr, c, c, c - 1.25, 0, 2 * G_PI);
    cairo_stroke(cr);
  }
  cairo_set_source_rgb(cr, 1, 1, 1);
  if (a->selecionada)
    pintarVisto(cr, c);
  else if (a->automatica)
    pintarBrilho(cr, c);
  return FALSE;
}

GtkWidget* amostra(const std::string& valor, CorRgb cor, bool selecionada,
                   const std::function<void(std::string)>& escolher) {
  const bool automatica = valor.empty();
  GtkWidget* b = gtk_button_new();
  const std::string nome = "equipe-cor-" + (automatica ? "auto" : valor);
  gtk_widget_set_name(b, nome.c_str());
  const std::string dica = automatica ? std::string(t("Automática")) : valor;
  gtk_widget_set_tooltip_text(b, dica.c_str());
  atk_object_set_name(gtk_widget_get_accessible(b), dica.c_str());
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  if (selecionada) gtk_widget_set_state_flags(b, GTK_STATE_FLAG_CHECKED, FALSE);
  estiloLocal(b, "padding: 0; min-width: 0; min-height: 0; border-radius: "
                 "999px; border-width: 0; background: none; box-shadow: none;");
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, kAmostra, kAmostra);
  auto* a = new Amostra{cor, selecionada, automatica};
  g_object_set_data_full(G_OBJECT(area), "zerezi-amostra", a, [](gpointer p) { delete static_cast<Amostra*>(p); });
  g_signal_connect(area, "draw", G_CALLBACK(desenharAmostra), a);
  gtk_container_add(GTK_CONTAINER(b), area);
  gtk::aoClicar(b, [escolher, valor] {
    if (escolher) escolher(valor);
  });
  return b;
}

} // namespace identidade_da_equipe_detalhe

namespace ie = identidade_da_equipe_detalhe;

GtkWidget* LogoDaEquipe(const OpcoesDaLogo& o) {
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_name(area, "logo-da-equipe");
  gtk_widget_set_valign(area, GTK_ALIGN_CENTER);
  atk_object_set_role(gtk_widget_get_accessible(area), ATK_ROLE_IMAGE);
  auto* l = new ie::Logo(area);
  g_object_set_data_full(G_OBJECT(area), ie::kEstado, l, [](gpointer d) { delete static_cast<ie::Logo*>(d); });
  g_signal_connect(area, "draw", G_CALLBACK(ie::desenharLogo), l);
  ie::aplicar(l, o);
  gtk_widget_show(area);
  return area;
}

void atualizarLogoDaEquipe(GtkWidget* logo, const OpcoesDaLogo& o) {
  auto* l = logo ? static_cast<ie::Logo*>(g_object_get_data(G_OBJECT(logo), ie::kEstado)) : nullptr;
  if (l) ie::aplicar(l, o);
}

GdkPixbuf* imagemDaLogoDaEquipe(GtkWidget* logo) {
  auto* l = logo ? static_cast<ie::Logo*>(g_object_get_data(G_OBJECT(logo), ie::kEstado)) : nullptr;
  return l ? l->imagem.imagem() : nullptr;
}

GtkWidget* SeletorDeCorDaEquipe(const std::string& atual, const std::string& semente,
                                std::function<void(std::string)> escolher) {
  GtkWidget* linha = gtk_flow_box_new();
  gtk_widget_set_name(linha, "equipe-cores");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(linha), GTK_SELECTION_NONE);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(linha), 8);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(linha), 8);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(linha), kCoresDasEquipes.size() + 1);
  // Packed where it gets only its minimum width it would stand as a column.
  gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(linha), 6);
  gtk_widget_set_halign(linha, GTK_ALIGN_START);
  char* maiusculas = g_utf8_strup(base::utf8Leniente(atual).c_str(), -1);
  const std::string escolhida = maiusculas ? maiusculas : "";
  g_free(maiusculas);
  auto por = [&](const std::string& valor, CorRgb cor) {
    GtkWidget* b = ie::amostra(valor, cor, escolhida == valor, escolher);
    gtk_container_add(GTK_CONTAINER(linha), b);
    // The swatch itself takes the focus, not the box's cell around it.
    gtk_widget_set_can_focus(gtk_widget_get_parent(b), FALSE);
  };
  por("", corDaEquipe(semente, ""));
  for (const char* hex : kCoresDasEquipes) por(hex, *corDoHex(hex));
  gtk_widget_show_all(linha);
  return linha;
}

nlohmann::json logoParaEnviar(std::string_view bytes) {
  gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  nlohmann::json r = {{"base64", b64 ? b64 : ""}, {"tipo", "image/png"}};
  g_free(b64);
  return r;
}

} // namespace zerezi
