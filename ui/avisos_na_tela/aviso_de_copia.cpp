#include "ui/avisos_na_tela/aviso_de_copia.hpp"

#include <gtk/gtk.h>

#include <chrono>

#include "ui/avisos_na_tela/aviso_no_topo.hpp"

namespace zerezi {

void snackBarDeCopia(GtkWidget* origem, const std::string& aviso) {
  AvisoNoTopo a;
  a.texto = "✓  " + aviso;
  a.duracao = std::chrono::milliseconds(900);
  avisarNoTopo(origem, std::move(a));
}

void copiarComAviso(GtkWidget* origem, const std::string& texto, const std::string& aviso) {
  GtkClipboard* c = gtk_widget_get_clipboard(origem, GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(c, texto.c_str(), int(texto.size()));
  snackBarDeCopia(origem, aviso);
}

} // namespace zerezi
