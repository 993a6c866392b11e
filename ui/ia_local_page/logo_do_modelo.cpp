#include "ui/ia_local_page/logo_do_modelo.hpp"

#include <gtk/gtk.h>

#include "ia_local/catalogo.hpp"

namespace zerezi {

GtkWidget* LogoDoModelo(const std::string&, const std::string&, std::optional<std::uint32_t>, double tamanho) {
  GtkWidget* w = gtk_drawing_area_new();
  gtk_widget_set_size_request(w, static_cast<int>(tamanho), static_cast<int>(tamanho));
  gtk_widget_show(w);
  return w;
}

std::uint32_t corDeReserva(const std::string&) { return 0xFF2563EB; }

std::optional<FamiliaDoCatalogo> familiaDaReserva(const std::string&) { return std::nullopt; }

GtkWidget* logoPeloNome(const std::string& nome) { return LogoDoModelo(nome, {}, std::nullopt, 18); }

} // namespace zerezi
