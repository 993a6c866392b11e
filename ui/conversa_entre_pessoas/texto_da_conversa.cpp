#include "ui/conversa_entre_pessoas/texto_da_conversa.hpp"

#include <gtk/gtk.h>

#include "ui/mensagem/corpo/link_da_conversa.hpp"
#include "ui/mensagem/corpo/texto_com_links_selecionavel.hpp"

namespace zerezi {

GtkWidget* TextoDaConversa(const std::string& texto) {
  GtkWidget* v = TextoComLinksSelecionavel(
      texto, [](GtkWidget* origem, const std::string& uri) { mostrarAcoesDoLink(origem, uri); });
  gtk_widget_set_name(v, "conversa-texto");
  // The bubble's colour shows through.
  GtkCssProvider* p = gtk_css_provider_new();
  gtk_css_provider_load_from_data(p, "textview, textview text { background-color: transparent; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(v), GTK_STYLE_PROVIDER(p),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(p);
  return v;
}

} // namespace zerezi
