#include "ui/admin_ui/pecas_admin.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace pecas_admin {

int colunasPelaLargura(int largura, int maximo) {
  int colunas = largura >= 1080 ? 5 : largura >= 820 ? 4 : largura >= 610 ? 3 : 1;
  return std::max(1, std::min(colunas, maximo));
}

double larguraDoCartao(int largura, int colunas) {
  colunas = std::max(1, colunas);
  return std::max(0.0, (largura - 8.0 * (colunas - 1)) / colunas);
}

} // namespace pecas_admin

GtkWidget* AdminDialogo(GtkWidget* origem, const char* nome, const char* titulo) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, nome);
  gtk_window_set_title(GTK_WINDOW(d), titulo);
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  if (topo && GTK_IS_WINDOW(topo)) {
    gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
    gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  }
  gtk_window_set_default_size(GTK_WINDOW(d), 420, -1);
  gtk_container_set_border_width(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(d))), 16);
  return d;
}

GtkWidget* AdminTituloDoDialogo(const char* texto) {
  GtkWidget* titulo = gtk_label_new(texto);
  gtk_widget_set_name(titulo, "dialogo-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  estiloLocal(titulo, "font-weight: 800; font-size: 1.2em; margin-bottom: 4px;");
  return titulo;
}

GtkWidget* AdminBotoesConfirmar(GtkWidget* dialogo) {
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "dialogo-botao-cancelar");
  GtkWidget* confirmar = gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Confirmar"), GTK_RESPONSE_OK);
  gtk_widget_set_name(confirmar, "dialogo-botao-confirmar");
  gtk_style_context_add_class(gtk_widget_get_style_context(confirmar), "suggested-action");
  return confirmar;
}

namespace pecas_admin_detalhe {

constexpr int kEspaco = 8;

const char* nomeDoTom(AdminTone tom) {
  switch (tom) {
  case AdminTone::brand: return "brand";
  case AdminTone::success: return "success";
  case AdminTone::warning: return "warning";
  case AdminTone::danger: return "danger";
  case AdminTone::neutral: break;
  }
  return "neutral";
}

// One style sheet for every tag and tile, by class: a provider per widget
// would restyle each of them on its own, which long lists cannot afford.
void instalarEstilos() {
  static bool feito = false;
  if (feito) return;
  std::string css =
      ".admin-tag { border-radius: 999px; padding: 2px 8px; }"
      ".admin-tag label { font-size: 10.5px; font-weight: 700; }"
      ".admin-tile { border: none; border-bottom: 1px solid alpha(@borders, 0.48); border-radius: 0;"
      " background-image: none; background-color: transparent; box-shadow: none; padding: 0 4px; }"
      ".admin-tile-rotulo { font-size: 0.9em; font-weight: 600; }"
      ".admin-tile-nota, .admin-tile-chevron { font-size: 0.8em; color: @insensitive_fg_color; }"
      ".admin-tile-valor { font-size: 1.35em; font-weight: 800; }"
      ".admin-titulo { font-weight: 800; font-size: 1.15em; }"
      ".admin-subtitulo { font-size: 12px; opacity: 0.7; }"
      ".admin-vazio-icone { color: @insensitive_fg_color; }"
      ".admin-vazio-titulo { font-weight: 700; }";
  for (AdminTone tom : {AdminTone::brand, AdminTone::success, AdminTone::warning, AdminTone::danger,
                        AdminTone::neutral}) {
    const std::string c = adminToneColor(tom), n = std::string(".admin-tom-") + nomeDoTom(tom);
    css += n + ".admin-tag { background-color: alpha(" + c + ", 0.10); border: 1px solid alpha(" + c + ", 0.18); }";
    css += n + ".admin-tag label, " + n + ".admin-tag image, " + n + " .admin-tile-cor { color: " + c + "; }";
  }
  feito = gtk::instalarCss(css.c_str());
}

void tom(GtkWidget* w, AdminTone t, const char* classe) {
  GtkStyleContext* ctx = gtk_widget_get_style_context(w);
  gtk_style_context_add_class(ctx, classe);
  gtk_style_context_add_class(ctx, (std::string("admin-tom-") + nomeDoTom(t)).c_str());
}

void classe(GtkWidget* w, const char* c) { gtk_style_context_add_class(gtk_widget_get_style_context(w), c); }

struct Grade {
  GtkWidget* grade = nullptr;
  std::vector<GtkWidget*> cartoes;
  int maximo = 1;
  int colunas = 0;
  guint espera = 0;
};

void dispor(Grade& g, int colunas) {
  g.colunas = colunas;
  for (std::size_t i = 0; i < g.cartoes.size(); ++i)
    gtk_container_child_set(GTK_CONTAINER(g.grade), g.cartoes[i], "left-attach", static_cast<int>(i) % colunas,
                            "top-attach", static_cast<int>(i) / colunas, nullptr);
}

// One row: icon, the label over its note, the figure, and a chevron only
// when the tile does something.
GtkWidget* cartao(const AdminMetricData& m) {
  instalarEstilos();
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_size_request(linha, -1, 62);
  GtkWidget* icone = gtk_image_new_from_icon_name(m.icone.c_str(), GTK_ICON_SIZE_BUTTON);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 19);
  classe(icone, "admin-tile-cor");
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  GtkWidget* rotulo = gtk_label_new(m.rotulo.c_str());
  gtk_widget_set_name(rotulo, "admin-metric-rotulo");
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(rotulo), TRUE);
  classe(rotulo, "admin-tile-rotulo");
  gtk_box_pack_start(GTK_BOX(textos), rotulo, FALSE, FALSE, 0);
  if (!m.nota.empty()) {
    GtkWidget* nota = gtk_label_new(m.nota.c_str());
    gtk_widget_set_name(nota, "admin-metric-nota");
    gtk_label_set_xalign(GTK_LABEL(nota), 0);
    gtk_label_set_ellipsize(GTK_LABEL(nota), PANGO_ELLIPSIZE_END);
    gtk_label_set_single_line_mode(GTK_LABEL(nota), TRUE);
    classe(nota, "admin-tile-nota");
    gtk_box_pack_start(GTK_BOX(textos), nota, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  GtkWidget* valor = gtk_label_new(m.valor.c_str());
  gtk_widget_set_name(valor, "admin-metric-valor");
  gtk_label_set_xalign(GTK_LABEL(valor), 1);
  gtk_label_set_ellipsize(GTK_LABEL(valor), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(valor), TRUE);
  // The figure is what the tile is for: the label and note give way first,
  // and only a figure longer than a dozen characters is cut.
  gtk_label_set_width_chars(GTK_LABEL(valor),
                            static_cast<int>(std::min<glong>(g_utf8_strlen(m.valor.c_str(), -1), 12)));
  classe(valor, "admin-tile-valor");
  classe(valor, "admin-tile-cor");
  gtk_box_pack_start(GTK_BOX(linha), valor, FALSE, FALSE, 0);
  if (m.acao) {
    GtkWidget* chevron = gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU);
    gtk_widget_set_name(chevron, "admin-metric-chevron");
    classe(chevron, "admin-tile-chevron");
    gtk_box_pack_start(GTK_BOX(linha), chevron, FALSE, FALSE, 0);
  }
  // A thin rule under each tile and no fill; a tile that acts is one button.
  GtkWidget* moldura;
  if (m.acao) {
    moldura = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(moldura), GTK_RELIEF_NONE);
    gtk_container_add(GTK_CONTAINER(moldura), linha);
    gtk::aoClicar(moldura, m.acao);
    const std::string nome = m.rotulo + ": " + m.valor;
    atk_object_set_name(gtk_widget_get_accessible(moldura), nome.c_str());
  } else {
    moldura = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(moldura), linha, TRUE, TRUE, 0);
  }
  tom(moldura, m.tom, "admin-tile");
  gtk_widget_set_hexpand(moldura, TRUE);
  return moldura;
}

} // namespace pecas_admin_detalhe

std::string adminToneColor(AdminTone tom) {
  switch (tom) {
  case AdminTone::brand: return "@theme_selected_bg_color";
  case AdminTone::success: return "#159568";
  case AdminTone::warning: return "#D47B12";
  case AdminTone::danger: return "@error_color";
  case AdminTone::neutral: break;
  }
  return "@insensitive_fg_color";
}

GtkWidget* AdminStatusTag(const std::string& texto, AdminTone tom, const std::string& icone) {
  using namespace pecas_admin_detalhe;
  instalarEstilos();
  GtkWidget* tag = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(tag, "admin-status-tag");
  gtk_widget_set_valign(tag, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(tag, GTK_ALIGN_START);
  if (!icone.empty()) {
    GtkWidget* img = gtk_image_new_from_icon_name(icone.c_str(), GTK_ICON_SIZE_MENU);
    gtk_widget_set_name(img, "admin-status-tag-icone");
    gtk_image_set_pixel_size(GTK_IMAGE(img), 12);
    gtk_box_pack_start(GTK_BOX(tag), img, FALSE, FALSE, 0);
  }
  GtkWidget* rotulo = gtk_label_new(texto.c_str());
  gtk_widget_set_name(rotulo, "admin-status-tag-texto");
  gtk_box_pack_start(GTK_BOX(tag), rotulo, FALSE, FALSE, 0);
  pecas_admin_detalhe::tom(tag, tom, "admin-tag");
  return tag;
}

GtkWidget* AdminMetricGrid(std::vector<AdminMetricData> metricas, int colunasMaximas) {
  using namespace pecas_admin_detalhe;
  auto g = std::make_unique<Grade>();
  g->maximo = std::max(1, colunasMaximas);
  g->grade = gtk_grid_new();
  gtk_widget_set_name(g->grade, "admin-metric-grid");
  gtk_grid_set_column_spacing(GTK_GRID(g->grade), kEspaco);
  gtk_grid_set_row_spacing(GTK_GRID(g->grade), kEspaco);
  gtk_grid_set_column_homogeneous(GTK_GRID(g->grade), TRUE);
  for (std::size_t i = 0; i < metricas.size(); ++i) {
    GtkWidget* c = cartao(metricas[i]);
    gtk_widget_set_name(c, ("admin-metric-" + std::to_string(i)).c_str());
    gtk_grid_attach(GTK_GRID(g->grade), c, 0, static_cast<int>(i), 1, 1);
    g->cartoes.push_back(c);
  }
  dispor(*g, 1);
  // The columns follow the width the grid is given; they change in an idle,
  // since moving children inside an allocation would be dropped.
  g_signal_connect(g->grade, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* r, gpointer p) {
                     auto* g = static_cast<Grade*>(p);
                     const int colunas = pecas_admin::colunasPelaLargura(r->width, g->maximo);
                     if (colunas == g->colunas || g->espera) return;
                     g->espera = g_idle_add(
                         +[](gpointer p) -> gboolean {
                           auto* g = static_cast<Grade*>(p);
                           g->espera = 0;
                           const int largura = gtk_widget_get_allocated_width(g->grade);
                           const int colunas = pecas_admin::colunasPelaLargura(largura, g->maximo);
                           if (colunas != g->colunas) dispor(*g, colunas);
                           return G_SOURCE_REMOVE;
                         },
                         g);
                   }),
                   g.get());
  GtkWidget* grade = g->grade;
  g_object_set_data_full(G_OBJECT(grade), "admin-metric-grid", g.release(), [](gpointer p) {
    auto* g = static_cast<Grade*>(p);
    if (g->espera) g_source_remove(g->espera);
    delete g;
  });
  gtk_widget_show_all(grade);
  return grade;
}

std::string adminResultCount(std::size_t visiveis, std::size_t total) {
  if (visiveis == total) return std::to_string(visiveis) + " " + (visiveis == 1 ? t("resultado") : t("resultados"));
  return std::to_string(visiveis) + " " + t("de") + " " + std::to_string(total);
}

AdminTone adminToneForStatus(const std::string& status) {
  std::string s = status;
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* w : {"online", "on", "ok", "paid", "done", "active", "ativo", "no ar", "aprovado"})
    if (s == w) return AdminTone::success;
  for (const char* w : {"pending", "waiting", "aguardando", "alta", "high"})
    if (s == w) return AdminTone::warning;
  for (const char* w : {"failed", "error", "expired", "suspended", "fora", "offline"})
    if (s == w) return AdminTone::danger;
  return AdminTone::neutral;
}

GtkWidget* AdminSectionTitle(const std::string& titulo, const std::string& subtitulo, GtkWidget* tag) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(linha, "admin-section-title");
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* t1 = gtk_label_new(titulo.c_str());
  gtk_widget_set_name(t1, "admin-section-title-titulo");
  gtk_label_set_xalign(GTK_LABEL(t1), 0);
  pecas_admin_detalhe::instalarEstilos();
  pecas_admin_detalhe::classe(t1, "admin-titulo");
  gtk_box_pack_start(GTK_BOX(textos), t1, FALSE, FALSE, 0);
  if (!subtitulo.empty()) {
    GtkWidget* t2 = gtk_label_new(subtitulo.c_str());
    gtk_widget_set_name(t2, "admin-section-title-subtitulo");
    gtk_label_set_xalign(GTK_LABEL(t2), 0);
    gtk_label_set_line_wrap(GTK_LABEL(t2), TRUE);
    pecas_admin_detalhe::classe(t2, "admin-subtitulo");
    gtk_box_pack_start(GTK_BOX(textos), t2, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  if (tag) {
    gtk_widget_set_valign(tag, GTK_ALIGN_END);
    gtk_box_pack_end(GTK_BOX(linha), tag, FALSE, FALSE, 0);
  }
  return linha;
}

GtkWidget* AdminEmptyState(const std::string& icone, const std::string& titulo, const std::string& detalhe) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(coluna, "admin-empty-state");
  gtk_widget_set_halign(coluna, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_start(coluna, 24);
  gtk_widget_set_margin_end(coluna, 24);
  gtk_widget_set_margin_top(coluna, 38);
  gtk_widget_set_margin_bottom(coluna, 38);
  GtkWidget* img = gtk_image_new_from_icon_name(icone.c_str(), GTK_ICON_SIZE_DND);
  gtk_image_set_pixel_size(GTK_IMAGE(img), 30);
  pecas_admin_detalhe::instalarEstilos();
  pecas_admin_detalhe::classe(img, "admin-vazio-icone");
  gtk_box_pack_start(GTK_BOX(coluna), img, FALSE, FALSE, 0);
  GtkWidget* t1 = gtk_label_new(titulo.c_str());
  gtk_widget_set_name(t1, "admin-empty-state-titulo");
  pecas_admin_detalhe::classe(t1, "admin-vazio-titulo");
  gtk_box_pack_start(GTK_BOX(coluna), t1, FALSE, FALSE, 0);
  if (!detalhe.empty()) {
    GtkWidget* t2 = gtk_label_new(detalhe.c_str());
    gtk_widget_set_name(t2, "admin-empty-state-detalhe");
    gtk_label_set_justify(GTK_LABEL(t2), GTK_JUSTIFY_CENTER);
    gtk_label_set_line_wrap(GTK_LABEL(t2), TRUE);
    pecas_admin_detalhe::classe(t2, "admin-subtitulo");
    gtk_box_pack_start(GTK_BOX(coluna), t2, FALSE, FALSE, 0);
  }
  return coluna;
}

} // namespace zerezi
