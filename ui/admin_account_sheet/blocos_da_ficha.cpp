// The building blocks the sheet's tabs share.
#include <gtk/gtk.h>

#include <algorithm>

#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_account_sheet/ficha_conta_interna.hpp"
#include "ui/admin_account_sheet/leitura_da_ficha.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::ficha_conta {

namespace {

constexpr const char* kTeal = "#2DD4BF";

std::string corDe(Destaque tipo) {
  if (tipo == Destaque::perigo) return adminToneColor(AdminTone::danger);
  if (tipo == Destaque::destaque) return kTeal;
  return kCorPrimaria;
}

GtkWidget* rotulo(const std::string& texto, const std::string& estilo) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  if (!estilo.empty()) estiloLocal(l, estilo);
  return l;
}

} // namespace

GtkWidget* badge(const std::string& texto, const char* icone, Destaque tipo) {
  const std::string cor = corDe(tipo);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(caixa, "ficha-badge");
  estiloLocal(caixa, "border-radius: 999px; padding: 3px 9px; border: 1px solid alpha(" + cor +
                         ", 0.24); background-color: alpha(" + cor + ", 0.12);");
  if (icone) {
    GtkWidget* i = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(i), 13);
    estiloLocal(i, "color: " + cor + ";");
    gtk_box_pack_start(GTK_BOX(caixa), i, FALSE, FALSE, 0);
  }
  GtkWidget* l = rotulo(texto, "font-size: 10.5px; font-weight: 700; color: " + cor + ";");
  gtk_widget_set_name(l, "ficha-badge-texto");
  gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* secao(const char* nome, const std::string& titulo, const char* icone, std::vector<GtkWidget*> filhos,
                 bool perigo) {
  const std::string cor = perigo ? adminToneColor(AdminTone::danger) : std::string(kCorPrimaria);
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(cartao, nome);
  estiloLocal(cartao, std::string("border-radius: 16px; background-color: alpha(@theme_fg_color, 0.03); border: 1px "
                                  "solid ") +
                          (perigo ? "alpha(" + cor + ", 0.45)" : std::string("alpha(@theme_fg_color, 0.14)")) + ";");
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(topo), 12);
  GtkWidget* i = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(i), 19);
  estiloLocal(i, "color: " + cor + ";");
  gtk_box_pack_start(GTK_BOX(topo), i, FALSE, FALSE, 0);
  GtkWidget* t = rotulo(titulo, "font-weight: 800;");
  gtk_widget_set_name(t, "ficha-secao-titulo");
  gtk_box_pack_start(GTK_BOX(topo), t, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(cartao), topo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cartao), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  for (std::size_t k = 0; k < filhos.size(); ++k) {
    gtk_box_pack_start(GTK_BOX(cartao), filhos[k], FALSE, FALSE, 0);
    if (k + 1 < filhos.size()) {
      GtkWidget* d = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
      gtk_widget_set_margin_start(d, 14);
      gtk_widget_set_margin_end(d, 14);
      gtk_box_pack_start(GTK_BOX(cartao), d, FALSE, FALSE, 0);
    }
  }
  return cartao;
}

GtkWidget* linhaInfo(const std::string& r, const std::string& valor, bool selecionavel, const std::string& nome) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
  gtk_container_set_border_width(GTK_CONTAINER(linha), 10);
  gtk_widget_set_margin_start(linha, 4);
  gtk_widget_set_margin_end(linha, 4);
  GtkWidget* l = rotulo(r, "font-size: 11.5px; opacity: 0.7;");
  gtk_box_pack_start(GTK_BOX(linha), l, TRUE, TRUE, 0);
  GtkWidget* v = rotulo(valor, "font-size: 12.5px; font-weight: 600;");
  gtk_widget_set_name(v, nome.empty() ? "ficha-valor" : nome.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(v), TRUE);
  gtk_label_set_xalign(GTK_LABEL(v), 1);
  gtk_label_set_justify(GTK_LABEL(v), GTK_JUSTIFY_RIGHT);
  if (selecionavel) gtk_label_set_selectable(GTK_LABEL(v), TRUE);
  gtk_box_pack_end(GTK_BOX(linha), v, FALSE, FALSE, 0);
  // Narrow: the label above its value, both at the start.
  g_signal_connect(linha, "size-allocate", G_CALLBACK(+[](GtkWidget* w, GdkRectangle* a, gpointer) {
                     const GtkOrientation o = a->width < 480 ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL;
                     if (gtk_orientable_get_orientation(GTK_ORIENTABLE(w)) == o) return;
                     gtk_orientable_set_orientation(GTK_ORIENTABLE(w), o);
                     gtk_box_set_spacing(GTK_BOX(w), o == GTK_ORIENTATION_VERTICAL ? 4 : 16);
                     GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
                     if (filhos && filhos->next) {
                       GtkLabel* v = GTK_LABEL(filhos->next->data);
                       gtk_label_set_xalign(v, o == GTK_ORIENTATION_VERTICAL ? 0 : 1);
                     }
                     g_list_free(filhos);
                   }),
                   nullptr);
  return linha;
}

GtkWidget* gradeMetricas(const char* nome, std::vector<Metrica> metricas) {
  GtkWidget* grade = gtk_flow_box_new();
  gtk_widget_set_name(grade, nome);
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(grade), GTK_SELECTION_NONE);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(grade), TRUE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(grade), 10);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(grade), 10);
  gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(grade), 4);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(grade), 4);
  int k = 0;
  for (const Metrica& m : metricas) {
    GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_name(cartao, (std::string(nome) + "-" + std::to_string(k++)).c_str());
    estiloLocal(cartao, "border-radius: 14px; padding: 12px; background-color: alpha(@theme_selected_bg_color, "
                        "0.06); border: 1px solid alpha(@theme_fg_color, 0.12);");
    GtkWidget* i = gtk_image_new_from_icon_name(m.icone, GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(i), 18);
    gtk_widget_set_halign(i, GTK_ALIGN_START);
    gtk_widget_set_margin_bottom(i, 8);
    estiloLocal(i, "color: @theme_selected_bg_color;");
    gtk_box_pack_start(GTK_BOX(cartao), i, FALSE, FALSE, 0);
    GtkWidget* v = rotulo(m.valor, "font-size: 17px; font-weight: 800;");
    gtk_widget_set_name(v, "ficha-metrica-valor");
    gtk_label_set_ellipsize(GTK_LABEL(v), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(cartao), v, FALSE, FALSE, 0);
    GtkWidget* r = rotulo(m.rotulo, "font-size: 10.5px; opacity: 0.7;");
    gtk_widget_set_name(r, "ficha-metrica-rotulo");
    gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
    gtk_label_set_lines(GTK_LABEL(r), 2);
    gtk_label_set_ellipsize(GTK_LABEL(r), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(cartao), r, FALSE, FALSE, 0);
    std::string lido = m.valor;
    lido.append(" ").append(m.rotulo);
    atk_object_set_name(gtk_widget_get_accessible(cartao), lido.c_str());
    gtk_container_add(GTK_CONTAINER(grade), cartao);
    // Tiles are read, not pressed: the keyboard passes them by.
    gtk_widget_set_can_focus(gtk_widget_get_parent(cartao), FALSE);
  }
  g_signal_connect(grade, "size-allocate", G_CALLBACK(+[](GtkWidget* w, GdkRectangle* a, gpointer) {
                     const guint n = a->width >= 700 ? 4 : a->width >= 390 ? 2 : 1;
                     if (gtk_flow_box_get_max_children_per_line(GTK_FLOW_BOX(w)) == n) return;
                     gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(w), n);
                     gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(w), n);
                   }),
                   nullptr);
  return grade;
}

GtkWidget* indicadorUso(const char* nome, const std::string& r, std::int64_t usado, std::int64_t limite) {
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(cartao, nome);
  estiloLocal(cartao, "border-radius: 14px; padding: 12px; background-color: alpha(@theme_selected_bg_color, 0.06);");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(linha), rotulo(r, "font-weight: 700;"), TRUE, TRUE, 0);
  const std::string valor = limite < 1 ? std::string(t("Sem limite")) : numero(usado) + " / " + numero(limite);
  GtkWidget* v = rotulo(valor, "");
  gtk_widget_set_name(v, "ficha-indicador-valor");
  gtk_box_pack_end(GTK_BOX(linha), v, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cartao), linha, FALSE, FALSE, 0);
  GtkWidget* barra = gtk_progress_bar_new();
  gtk_widget_set_name(barra, "ficha-indicador-barra");
  estiloLocal(barra, "min-height: 6px;");
  atk_object_set_name(gtk_widget_get_accessible(barra), (r + ": " + valor).c_str());
  if (limite < 1) {
    // No ceiling: the moving form, as long as the bar lives.
    gtk_progress_bar_set_pulse_step(GTK_PROGRESS_BAR(barra), 0.08);
    const guint fonte = g_timeout_add_full(G_PRIORITY_DEFAULT_IDLE, 120,
                                           +[](gpointer b) -> gboolean {
                                             gtk_progress_bar_pulse(GTK_PROGRESS_BAR(b));
                                             return G_SOURCE_CONTINUE;
                                           },
                                           barra, nullptr);
    g_signal_connect(barra, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer f) {
                       g_source_remove(GPOINTER_TO_UINT(f));
                     }),
                     GUINT_TO_POINTER(fonte));
  } else {
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(barra),
                                  std::clamp(static_cast<double>(usado) / static_cast<double>(limite), 0.0, 1.0));
  }
  gtk_box_pack_start(GTK_BOX(cartao), barra, FALSE, FALSE, 0);
  return cartao;
}

namespace {

// A total that may come as a number or as a text holding a whole number.
std::int64_t totalDe(const json& e) {
  if (!e.is_object() || !e.contains("total")) return 0;
  const json& v = e["total"];
  if (v.is_number()) return contagem(v);
  if (v.is_string()) return inteiro(v.get<std::string>()).value_or(0);
  return 0;
}

struct Coluna {
  double fracao;
};

} // namespace

GtkWidget* graficoTokens(const std::vector<json>& serie) {
  std::int64_t topo = 1;
  for (const json& e : serie) topo = std::max(topo, totalDe(e));
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(linha, "ficha-grafico-tokens");
  gtk_box_set_homogeneous(GTK_BOX(linha), TRUE);
  gtk_widget_set_size_request(linha, -1, 112);
  gtk_container_set_border_width(GTK_CONTAINER(linha), 12);
  int k = 0;
  for (const json& e : serie) {
    const std::string dia = texto(e, "dia");
    const std::int64_t total = totalDe(e);
    GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 5);
    gtk_widget_set_name(coluna, ("ficha-grafico-dia-" + std::to_string(k++)).c_str());
    const std::string dica = dia + ": " + formatos::formatarNumero(static_cast<double>(total));
    gtk_widget_set_tooltip_text(coluna, dica.c_str());
    auto* c = new Coluna{std::clamp(static_cast<double>(total) / static_cast<double>(topo), 0.03, 1.0)};
    GtkWidget* barra = gtk_drawing_area_new();
    gtk_widget_set_name(barra, "ficha-grafico-barra");
    g_object_set_data_full(G_OBJECT(barra), "fracao", c, [](gpointer d) { delete static_cast<Coluna*>(d); });
    g_signal_connect(barra, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer) -> gboolean {
                       const auto* c = static_cast<Coluna*>(g_object_get_data(G_OBJECT(w), "fracao"));
                       const double l = gtk_widget_get_allocated_width(w);
                       const double a = gtk_widget_get_allocated_height(w);
                       const double h = a * c->fracao;
                       GdkRGBA cor;
                       GtkStyleContext* s = gtk_widget_get_style_context(w);
                       if (!gtk_style_context_lookup_color(s, "theme_selected_bg_color", &cor))
                         gdk_rgba_parse(&cor, "#3584e4");
                       cairo_set_source_rgba(cr, cor.red, cor.green, cor.blue, 0.76);
                       const double r = std::min(std::min(4.0, l / 2), h);
                       cairo_new_sub_path(cr);
                       cairo_arc(cr, l - r, a - h + r, r, -G_PI / 2, 0);
                       cairo_line_to(cr, l, a);
                       cairo_line_to(cr, 0, a);
                       cairo_arc(cr, r, a - h + r, r, G_PI, 3 * G_PI / 2);
                       cairo_close_path(cr);
                       cairo_fill(cr);
                       return FALSE;
                     }),
                     nullptr);
    gtk_box_pack_start(GTK_BOX(coluna), barra, TRUE, TRUE, 0);
    const auto traco = dia.rfind('-');
    GtkWidget* d = rotulo(traco == std::string::npos ? dia : dia.substr(traco + 1), "font-size: 8.5px; opacity: 0.7;");
    gtk_label_set_xalign(GTK_LABEL(d), 0.5);
    gtk_box_pack_end(GTK_BOX(coluna), d, FALSE, FALSE, 0);
    atk_object_set_name(gtk_widget_get_accessible(coluna), dica.c_str());
    gtk_box_pack_start(GTK_BOX(linha), coluna, TRUE, TRUE, 0);
  }
  return linha;
}

GtkWidget* barraModelo(const std::string& modelo, std::int64_t valor, std::int64_t max) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 7);
  gtk_widget_set_name(caixa, "ficha-barra-modelo");
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 10);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* n = rotulo(modelo, "font-size: 12.5px; font-weight: 600;");
  gtk_label_set_ellipsize(GTK_LABEL(n), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(linha), n, TRUE, TRUE, 0);
  GtkWidget* v = rotulo(numero(valor), "font-size: 11.5px; opacity: 0.7;");
  gtk_widget_set_name(v, "ficha-barra-valor");
  gtk_box_pack_end(GTK_BOX(linha), v, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
  GtkWidget* barra = gtk_progress_bar_new();
  estiloLocal(barra, "min-height: 5px;");
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(barra),
                                max <= 0 ? 0.0 : std::clamp(static_cast<double>(valor) / static_cast<double>(max), 0.0, 1.0));
  atk_object_set_name(gtk_widget_get_accessible(barra), (modelo + ": " + numero(valor)).c_str());
  gtk_box_pack_start(GTK_BOX(caixa), barra, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* tituloDaAba(const std::string& titulo, const std::string& subtitulo) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* t = rotulo(titulo, "font-size: 16px; font-weight: 800;");
  gtk_widget_set_name(t, "ficha-aba-titulo");
  gtk_box_pack_start(GTK_BOX(caixa), t, FALSE, FALSE, 0);
  GtkWidget* s = rotulo(subtitulo, "font-size: 12.5px; opacity: 0.7;");
  gtk_label_set_line_wrap(GTK_LABEL(s), TRUE);
  gtk_box_pack_start(GTK_BOX(caixa), s, FALSE, FALSE, 0);
  gtk_widget_set_margin_bottom(caixa, 16);
  return caixa;
}

GtkWidget* rolagem(const char* nome, std::vector<GtkWidget*> filhos) {
  GtkWidget* r = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(r, nome);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(r), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 18);
  for (GtkWidget* f : filhos) gtk_box_pack_start(GTK_BOX(coluna), f, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(r), coluna);
  gtk_widget_set_vexpand(r, TRUE);
  return r;
}

GtkWidget* espaco(int altura) {
  GtkWidget* e = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_size_request(e, -1, altura);
  return e;
}

GtkWidget* acaoFicha(const char* nome, const char* icone, const std::string& titulo, const std::string& descricao,
                     std::function<void()> aoTocar, bool perigo) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, nome);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(linha), 4);
  const std::string cor = perigo ? adminToneColor(AdminTone::danger) : std::string(kCorPrimaria);
  GtkWidget* i = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
  estiloLocal(i, "color: " + cor + ";");
  gtk_box_pack_start(GTK_BOX(linha), i, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* t = rotulo(titulo, std::string("font-weight: 700;") + (perigo ? " color: " + cor + ";" : ""));
  gtk_widget_set_name(t, "ficha-acao-titulo");
  gtk_box_pack_start(GTK_BOX(textos), t, FALSE, FALSE, 0);
  GtkWidget* d = rotulo(descricao, "font-size: 12px; opacity: 0.7;");
  gtk_widget_set_name(d, "ficha-acao-descricao");
  gtk_label_set_line_wrap(GTK_LABEL(d), TRUE);
  gtk_box_pack_start(GTK_BOX(textos), d, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(linha), gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU), FALSE, FALSE,
                   0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  atk_object_set_name(gtk_widget_get_accessible(b), titulo.c_str());
  atk_object_set_description(gtk_widget_get_accessible(b), descricao.c_str());
  gtk::aoClicar(b, std::move(aoTocar));
  return b;
}

} // namespace zerezi::ficha_conta
