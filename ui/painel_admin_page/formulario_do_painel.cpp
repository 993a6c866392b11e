#include "ui/painel_admin_page/formulario_do_painel.hpp"

#include <gtk/gtk.h>

#include "textos/idioma.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::painel_admin::formulario {

GtkWidget* dialogo(GtkWidget* origem, const char* nome, const std::string& titulo, GtkWidget** coluna) {
  GtkWidget* d = AdminDialogo(origem, nome, titulo.c_str());
  gtk_window_set_default_size(GTK_WINDOW(d), 560, 560);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_box_pack_start(GTK_BOX(area), AdminTituloDoDialogo(titulo.c_str()), FALSE, FALSE, 0);
  *coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_margin_top(*coluna, 12);
  gtk_widget_set_margin_end(*coluna, 8);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 560);
  gtk_container_add(GTK_CONTAINER(rolagem), *coluna);
  gtk_box_pack_start(GTK_BOX(area), rolagem, TRUE, TRUE, 0);
  GtkWidget* c = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(c, "dialogo-botao-cancelar");
  GtkWidget* s = gtk_dialog_add_button(GTK_DIALOG(d), t("Salvar"), GTK_RESPONSE_OK);
  gtk_widget_set_name(s, "dialogo-botao-confirmar");
  gtk_style_context_add_class(gtk_widget_get_style_context(s), "suggested-action");
  return d;
}

GtkWidget* linha(GtkWidget* coluna, const char* nome, const char* rotulo, const std::string& inicial, bool editavel) {
  GtkWidget* r = gtk_label_new(rotulo);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_box_pack_start(GTK_BOX(coluna), r, FALSE, FALSE, 0);
  GtkWidget* e = gtk_entry_new();
  gtk_widget_set_name(e, nome);
  gtk_entry_set_text(GTK_ENTRY(e), inicial.c_str());
  gtk_editable_set_editable(GTK_EDITABLE(e), editavel);
  gtk_widget_set_can_focus(e, TRUE);
  if (!editavel) estiloLocal(e, "opacity: 0.7;");
  gtk_label_set_mnemonic_widget(GTK_LABEL(r), e);
  atk_object_set_name(gtk_widget_get_accessible(e), rotulo);
  gtk_box_pack_start(GTK_BOX(coluna), e, FALSE, FALSE, 0);
  return e;
}

GtkWidget* texto(GtkWidget* coluna, const char* nome, const char* rotulo, const std::string& inicial, int linhas,
                 int maximo) {
  GtkWidget* r = gtk_label_new(rotulo);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_box_pack_start(GTK_BOX(coluna), r, FALSE, FALSE, 0);
  GtkWidget* v = gtk_text_view_new();
  gtk_widget_set_name(v, nome);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(v), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(v), FALSE);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(v)), inicial.c_str(), -1);
  atk_object_set_name(gtk_widget_get_accessible(v), rotulo);
  GtkWidget* moldura = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(moldura), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(moldura), GTK_SHADOW_IN);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(moldura), linhas * 20);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(moldura), maximo * 20);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(moldura), TRUE);
  gtk_container_add(GTK_CONTAINER(moldura), v);
  gtk_box_pack_start(GTK_BOX(coluna), moldura, FALSE, FALSE, 0);
  return v;
}

} // namespace zerezi::painel_admin::formulario
