#include "ui/descobrir/descobrir_page.hpp"

#include <gtk/gtk.h>

#include <string>

#include "textos/idioma.hpp"
#include "ui/descobrir/recursos_do_zerezi.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace {

constexpr int kLarguraDoMiolo = 880;

GtkWidget* rotulo(const char* nome, const std::string& texto) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  return r;
}

GtkWidget* cartao(const RecursoDoZerezi& r) {
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  std::string nome = "descobrir-";
  nome.append(r.id);
  gtk_widget_set_name(c, nome.c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(c), "cartao");
  gtk_container_set_border_width(GTK_CONTAINER(c), 16);
  const char* titulo = t(r.titulo);
  const char* caminho = t(r.caminho);

  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* icone = gtk_image_new_from_icon_name(r.icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_name(icone, "descobrir-icone");
  gchar* cor = g_strdup_printf("color: %s;", kCorPrimaria);
  estiloLocal(icone, cor);
  g_free(cor);
  gtk_box_pack_start(GTK_BOX(topo), icone, FALSE, FALSE, 0);
  GtkWidget* rotuloDoTitulo = gtk_label_new(nullptr);
  gtk_widget_set_name(rotuloDoTitulo, "descobrir-titulo");
  gchar* m = g_markup_printf_escaped("<b>%s</b>", titulo);
  gtk_label_set_markup(GTK_LABEL(rotuloDoTitulo), m);
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(rotuloDoTitulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(rotuloDoTitulo), TRUE);
  gtk_box_pack_start(GTK_BOX(topo), rotuloDoTitulo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(c), topo, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(c), rotulo("descobrir-descricao", t(r.descricao)), FALSE, FALSE, 0);

  GtkWidget* rumo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* seta = gtk_image_new_from_icon_name("go-jump-symbolic", GTK_ICON_SIZE_MENU);
  gtk_style_context_add_class(gtk_widget_get_style_context(seta), "dim-label");
  gtk_box_pack_start(GTK_BOX(rumo), seta, FALSE, FALSE, 0);
  GtkWidget* onde = rotulo("descobrir-caminho", caminho);
  gtk_style_context_add_class(gtk_widget_get_style_context(onde), "dim-label");
  gtk_box_pack_start(GTK_BOX(rumo), onde, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(c), rumo, FALSE, FALSE, 0);

  // Read as one piece by screen readers: the card is the feature.
  std::string lido = titulo;
  lido.append(". ").append(t(r.descricao)).append(" ").append(caminho);
  atk_object_set_name(gtk_widget_get_accessible(c), titulo);
  atk_object_set_description(gtk_widget_get_accessible(c), lido.c_str());
  return c;
}

} // namespace

GtkWidget* DescobrirPage(bool embutida) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(coluna, "descobrir-cartoes");
  gtk_widget_set_margin_top(coluna, 8);
  gtk_widget_set_margin_bottom(coluna, 24);
  GtkWidget* intro = rotulo("descobrir-introducao",
                            t("Cada um destes já está no seu Zerezi. O caminho vem junto — recurso que ninguém acha é "
                              "recurso que ninguém usa."));
  gtk_style_context_add_class(gtk_widget_get_style_context(intro), "dim-label");
  gtk_box_pack_start(GTK_BOX(coluna), intro, FALSE, FALSE, 0);
  for (const RecursoDoZerezi& r : recursosDoZerezi()) gtk_box_pack_start(GTK_BOX(coluna), cartao(r), FALSE, FALSE, 0);
  GtkWidget* miolo = Miolo(coluna, kLarguraDoMiolo);
  GtkWidget* pagina =
      conta_extra::pagina("descobrir_page", conta_extra::cabecalho(t("O que dá para fazer aqui"), embutida), miolo);
  // Nothing inside takes the focus, so the scroll view does: Page Up and
  // Page Down then reach the cards further down.
  if (GtkWidget* rolagem = gtk_widget_get_ancestor(miolo, GTK_TYPE_SCROLLED_WINDOW)) {
    gtk_widget_set_name(rolagem, "descobrir-rolagem");
    gtk_widget_set_can_focus(rolagem, TRUE);
    atk_object_set_name(gtk_widget_get_accessible(rolagem), t("O que dá para fazer aqui"));
  }
  return pagina;
}

} // namespace zerezi
