#include "mensagens/telas/relatorio_de_mensagens.hpp"

#include <cmath>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

namespace zerezi {

FigurasDoRelatorio FigurasDoRelatorio::de(const nlohmann::json& resposta) {
  (void)resposta;
  return {};
}

std::int64_t FigurasDoRelatorio::parteDaIa() const {
  if (enviadas == 0) return 0;
  return static_cast<std::int64_t>(std::llround(double(enviadasIa) * 100.0 / double(enviadas)));
}

GtkWidget* RelatorioDeMensagens() {
  GtkWidget* b = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(b, "mensagens-relatorio");
  return b;
}

} // namespace zerezi
