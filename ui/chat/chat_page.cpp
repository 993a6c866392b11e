#include "ui/chat/chat_page.hpp"

#include <gtk/gtk.h>

#include "app/estado/app_state.hpp"
#include "textos/idioma.hpp"
#include "ui/moldura/barra_lateral.hpp"

namespace zerezi {

namespace {

struct AreaDoChat {
  AppState& estado;
  GtkWidget* titulo;
  GtkWidget* detalhe;
  base::Ouvivel::Id ouvinte = 0;
};

void mostrar(AreaDoChat* a) {
  const auto& s = a->estado;
  const std::string titulo = s.current ? tituloDaConversa(s.current->title) : std::string(t("Novo chat"));
  if (g_strcmp0(gtk_label_get_text(GTK_LABEL(a->titulo)), titulo.c_str()) != 0)
    gtk_label_set_text(GTK_LABEL(a->titulo), titulo.c_str());
  const std::string detalhe =
      preencher(t("{n} mensagens"), {{"n", std::to_string(s.current ? s.messages.size() : 0)}});
  if (g_strcmp0(gtk_label_get_text(GTK_LABEL(a->detalhe)), detalhe.c_str()) != 0)
    gtk_label_set_text(GTK_LABEL(a->detalhe), detalhe.c_str());
}

GtkWidget* areaDoChat(AppState& estado) {
  GtkWidget* area = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(area, "area_do_chat");
  gtk_container_set_border_width(GTK_CONTAINER(area), 18);
  GtkWidget* titulo = gtk_label_new("");
  gtk_widget_set_name(titulo, "chat_titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  GtkWidget* detalhe = gtk_label_new("");
  gtk_widget_set_name(detalhe, "chat_detalhe");
  gtk_style_context_add_class(gtk_widget_get_style_context(detalhe), "dim-label");
  gtk_label_set_xalign(GTK_LABEL(detalhe), 0);
  gtk_box_pack_start(GTK_BOX(area), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), detalhe, FALSE, FALSE, 0);

  auto* a = new AreaDoChat{estado, titulo, detalhe};
  a->ouvinte = estado.adicionarOuvinte([a] { mostrar(a); });
  g_signal_connect(area, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* a = static_cast<AreaDoChat*>(d);
                     if (a->ouvinte) a->estado.removerOuvinte(a->ouvinte);
                     a->ouvinte = 0;
                   }),
                   a);
  g_object_set_data_full(G_OBJECT(area), "zerezi-area", a, [](gpointer p) { delete static_cast<AreaDoChat*>(p); });
  mostrar(a);
  return area;
}

} // namespace

GtkWidget* ChatPage(AppState& estado, FormaDoChat forma) {
  GtkWidget* pagina;
  if (forma == FormaDoChat::flutuante) {
    pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(pagina, "chat_page_flutuante");
    gtk_box_pack_start(GTK_BOX(pagina), areaDoChat(estado), TRUE, TRUE, 0);
  } else {
    pagina = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_widget_set_name(pagina, "chat_page");
    gtk_paned_pack1(GTK_PANED(pagina), BarraLateral::criar(estado), FALSE, FALSE);
    gtk_paned_pack2(GTK_PANED(pagina), areaDoChat(estado), TRUE, FALSE);
  }
  gtk_widget_show_all(pagina);
  return pagina;
}

} // namespace zerezi
