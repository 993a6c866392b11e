#include "ui/pecas/cabecalho_da_conta_extra.hpp"

#include <gtk/gtk.h>

#include "app/janela/navegador.hpp"
#include "textos/idioma.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::conta_extra {

GtkWidget* cabecalho(const std::string& titulo, bool embutida) {
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(barra, "cabecalho-da-pagina");
  if (!embutida) {
    GtkWidget* voltar = gtk::botaoDeIcone("go-previous-symbolic", "pagina-voltar", t("Voltar"));
    gtk::aoClicar(voltar, [voltar] {
      if (Navegador* n = navegadorDe(voltar)) n->desempilhar();
    });
    gtk_box_pack_start(GTK_BOX(barra), voltar, FALSE, FALSE, 0);
  }
  GtkWidget* rotulo = gtk_label_new(titulo.c_str());
  gtk_widget_set_name(rotulo, "pagina-titulo");
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(rotulo), "titulo");
  gtk_box_pack_start(GTK_BOX(barra), rotulo, TRUE, TRUE, 0);
  return barra;
}

GtkWidget* rotulo(const char* nome, const std::string& texto, bool apagado) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  if (apagado) gtk_style_context_add_class(gtk_widget_get_style_context(r), "dim-label");
  return r;
}

GtkWidget* tituloEResumo(const std::string& prefixo, const std::string& titulo, const std::string& resumo) {
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* t = gtk_label_new(nullptr);
  gtk_widget_set_name(t, (prefixo + "-titulo").c_str());
  gchar* m = g_markup_printf_escaped("<b>%s</b>", titulo.c_str());
  gtk_label_set_markup(GTK_LABEL(t), m);
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(t), 0);
  GtkWidget* r = gtk_label_new(resumo.c_str());
  gtk_widget_set_name(r, (prefixo + "-resumo").c_str());
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_lines(GTK_LABEL(r), 2);
  gtk_label_set_ellipsize(GTK_LABEL(r), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(r), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), t, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), r, FALSE, FALSE, 0);
  return textos;
}

GtkWidget* campoDeVariasLinhas(const char* nome, const std::string& texto, int linhasMinimas, int linhasMaximas,
                               GtkWidget** vista) {
  constexpr int kAlturaDaLinha = 20;
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(rolagem), GTK_SHADOW_IN);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), linhasMinimas * kAlturaDaLinha);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), linhasMaximas * kAlturaDaLinha);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  GtkWidget* v = gtk_text_view_new();
  gtk_widget_set_name(v, nome);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(v), GTK_WRAP_WORD_CHAR);
  // Tab moves the focus on, as in the other fields of a form.
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(v), FALSE);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(v)), texto.c_str(), -1);
  gtk_container_add(GTK_CONTAINER(rolagem), v);
  if (vista) *vista = v;
  return rolagem;
}

GtkWidget* pagina(const char* nome, GtkWidget* topo, GtkWidget* corpo) {
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(raiz, nome);
  gtk_container_set_border_width(GTK_CONTAINER(raiz), 16);
  gtk_box_pack_start(GTK_BOX(raiz), topo, FALSE, FALSE, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), corpo);
  gtk_box_pack_start(GTK_BOX(raiz), rolagem, TRUE, TRUE, 0);
  gtk_widget_show_all(raiz);
  return raiz;
}

} // namespace zerezi::conta_extra
