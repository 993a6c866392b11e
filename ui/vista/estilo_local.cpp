#include "ui/vista/estilo_local.hpp"

#include <gtk/gtk.h>


namespace zerezi {

void estiloLocal(GtkWidget* widget, const std::string& regras) {
  // One provider per widget, loaded again when its rules change.
  auto* provedor = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(widget), "zerezi-estilo"));
  const std::string css = "* { " + regras + " }";
  if (provedor) {
    const char* antigo = static_cast<const char*>(g_object_get_data(G_OBJECT(widget), "zerezi-estilo-css"));
    if (antigo && css == antigo) return;
  } else {
    provedor = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provedor),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_set_data_full(G_OBJECT(widget), "zerezi-estilo", provedor, g_object_unref);
  }
  g_object_set_data_full(G_OBJECT(widget), "zerezi-estilo-css", g_strdup(css.c_str()), g_free);
  gtk_css_provider_load_from_data(provedor, css.c_str(), -1, nullptr);
}

std::string estiloDePilula(const std::string& cor) {
  std::string r = "color: ";
  r.append(cor).append("; background-color: alpha(").append(cor).append(", 0.12); border-radius: 999px; padding: 2px 8px;");
  return r;
}

} // namespace zerezi
