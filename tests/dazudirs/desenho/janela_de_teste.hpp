#pragma once
// A shown window around a widget, and a companion with only id and name.
#include <gtk/gtk.h>

#include <string>

#include <nlohmann/json.hpp>

#include "dazudirs/registros.hpp"
#include "tests/comum/laco.hpp"

namespace zerezi {

inline Dazudir dazudir(const std::string& id, const std::string& nome) {
  return Dazudir::fromJson({{"id", id}, {"nome", nome}});
}

struct Janela {
  GtkWidget* janela;
  Janela(GtkWidget* filho, int largura, int altura) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), largura, altura);
    gtk_container_add(GTK_CONTAINER(janela), filho);
    gtk_widget_show_all(janela);
    teste::esperarAte([&] { return gtk_widget_get_mapped(filho) && gtk_widget_get_allocated_width(filho) > 1; });
    teste::esvaziar();
  }
  ~Janela() { gtk_widget_destroy(janela); }
};

} // namespace zerezi
