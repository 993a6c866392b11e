#include "ui/admin_hub_page/vistas_do_hub.hpp"

#include <gtk/gtk.h>

#include "textos/idioma.hpp"
#include "ui/admin_hub_page/contadores_do_hub.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::admin_hub {

namespace {

constexpr const char* kColunas = "zerezi-colunas-da-grade";

// The column count changes on the loop's next turn, not inside the
// allocation that found it.
void aoDimensionar(GtkWidget* grade, GdkRectangle* area, gpointer) {
  const int colunas = colunasDaGrade(area->width);
  if (colunas == GPOINTER_TO_INT(g_object_get_data(G_OBJECT(grade), kColunas))) return;
  g_object_set_data(G_OBJECT(grade), kColunas, GINT_TO_POINTER(colunas));
  g_object_ref(grade);
  g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      +[](gpointer d) -> gboolean {
        auto* g = GTK_FLOW_BOX(d);
        const int c = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(g), kColunas));
        gtk_flow_box_set_min_children_per_line(g, static_cast<guint>(c));
        gtk_flow_box_set_max_children_per_line(g, static_cast<guint>(c));
        return G_SOURCE_REMOVE;
      },
      grade, g_object_unref);
}

} // namespace

GtkWidget* AtalhoAdmin(const std::string& icone, const std::string& titulo, const std::string& descricao,
                       std::function<void()> aoTocar) {
  GtkWidget* b = gtk_button_new();
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  gtk_widget_set_name(b, ("admin-atalho-" + titulo).c_str());
  gtk_widget_set_hexpand(b, TRUE);
  estiloLocal(b, "min-height: 58px; border-radius: 0; border-bottom: 1px solid alpha(@borders, 0.5); "
                 "padding: 6px 10px;");
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* img = gtk_image_new_from_icon_name(icone.c_str(), GTK_ICON_SIZE_LARGE_TOOLBAR);
  estiloLocal(img, "color: @theme_selected_bg_color;");
  gtk_box_pack_start(GTK_BOX(linha), img, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  GtkWidget* t1 = gtk_label_new(titulo.c_str());
  gtk_widget_set_name(t1, "admin-atalho-titulo");
  gtk_label_set_xalign(GTK_LABEL(t1), 0);
  estiloLocal(t1, "font-weight: bold;");
  GtkWidget* t2 = gtk_label_new(descricao.c_str());
  gtk_widget_set_name(t2, "admin-atalho-descricao");
  gtk_label_set_xalign(GTK_LABEL(t2), 0);
  gtk_label_set_ellipsize(GTK_LABEL(t2), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(t2), TRUE);
  estiloLocal(t2, "font-size: 0.85em; opacity: 0.7;");
  gtk_box_pack_start(GTK_BOX(textos), t1, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), t2, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  GtkWidget* seta = gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU);
  estiloLocal(seta, "opacity: 0.6;");
  gtk_box_pack_end(GTK_BOX(linha), seta, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  gtk_widget_set_tooltip_text(b, descricao.c_str());
  AtkObject* acessivel = gtk_widget_get_accessible(b);
  atk_object_set_name(acessivel, titulo.c_str());
  atk_object_set_description(acessivel, descricao.c_str());
  gtk::aoClicar(b, std::move(aoTocar));
  return b;
}

GtkWidget* GradeAtalhos(const std::vector<GtkWidget*>& atalhos) {
  GtkWidget* grade = gtk_flow_box_new();
  gtk_widget_set_name(grade, "admin-grade-atalhos");
  auto* g = GTK_FLOW_BOX(grade);
  gtk_flow_box_set_selection_mode(g, GTK_SELECTION_NONE);
  gtk_flow_box_set_homogeneous(g, TRUE);
  gtk_flow_box_set_column_spacing(g, kEspacoDaGrade);
  gtk_flow_box_set_row_spacing(g, kEspacoDaGrade);
  gtk_flow_box_set_activate_on_single_click(g, FALSE);
  gtk_flow_box_set_min_children_per_line(g, 1);
  gtk_flow_box_set_max_children_per_line(g, 1);
  g_object_set_data(G_OBJECT(grade), kColunas, GINT_TO_POINTER(1));
  for (GtkWidget* a : atalhos) {
    gtk_container_add(GTK_CONTAINER(grade), a);
    // The row's button takes the focus, not the flow box's own child.
    if (GtkWidget* filho = gtk_widget_get_parent(a)) gtk_widget_set_can_focus(filho, FALSE);
  }
  g_signal_connect(grade, "size-allocate", G_CALLBACK(aoDimensionar), nullptr);
  return grade;
}

int colunasDaGradeNaTela(GtkWidget* grade) {
  return static_cast<int>(gtk_flow_box_get_max_children_per_line(GTK_FLOW_BOX(grade)));
}

GtkWidget* ErroAdmin(const std::string& mensagem, std::function<void()> aoTentar) {
  GtkWidget* faixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(faixa, "admin-erro");
  estiloLocal(faixa, "background-color: alpha(@error_color, 0.35); border-left: 3px solid @error_color; "
                     "padding: 10px 12px; border-radius: 4px;");
  GtkWidget* icone = gtk_image_new_from_icon_name("dialog-error-symbolic", GTK_ICON_SIZE_MENU);
  estiloLocal(icone, "color: @error_color;");
  gtk_box_pack_start(GTK_BOX(faixa), icone, FALSE, FALSE, 0);
  GtkWidget* texto = gtk_label_new(mensagem.c_str());
  gtk_widget_set_name(texto, "admin-erro-texto");
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
  gtk_box_pack_start(GTK_BOX(faixa), texto, TRUE, TRUE, 0);
  GtkWidget* tentar = gtk_button_new_with_label(t("Tentar novamente"));
  gtk_widget_set_name(tentar, "admin-erro-tentar");
  gtk_button_set_relief(GTK_BUTTON(tentar), GTK_RELIEF_NONE);
  gtk_widget_set_valign(tentar, GTK_ALIGN_CENTER);
  gtk::aoClicar(tentar, std::move(aoTentar));
  gtk_box_pack_end(GTK_BOX(faixa), tentar, FALSE, FALSE, 0);
  return faixa;
}

} // namespace zerezi::admin_hub
