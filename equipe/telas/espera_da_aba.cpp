#include "equipe/telas/espera_da_aba.hpp"

#include <gtk/gtk.h>

#include <utility>

namespace zerezi {

namespace espera_da_aba_detalhe {

using Carga = std::function<void(GtkWidget*)>;

void aoMostrarPrimeiro(GtkWidget* aba, gpointer dado) {
  g_signal_handlers_disconnect_by_func(aba, reinterpret_cast<gpointer>(aoMostrarPrimeiro), dado);
  // The tab owns the function; keep it past a tab destroyed by the load.
  Carga carga = *static_cast<Carga*>(dado);
  if (carga) carga(aba);
}

} // namespace espera_da_aba_detalhe

GtkWidget* AbaEsperando(const std::string& nome, const std::string& indicador,
                        std::function<void(GtkWidget* aba)> carregar) {
  using namespace espera_da_aba_detalhe;
  GtkWidget* aba = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(aba, nome.c_str());
  GtkWidget* espera = gtk_spinner_new();
  gtk_widget_set_name(espera, indicador.c_str());
  gtk_spinner_start(GTK_SPINNER(espera));
  gtk_widget_set_size_request(espera, 32, 32);
  gtk_widget_set_halign(espera, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(espera, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(aba), espera, TRUE, TRUE, 0);
  auto* carga = new Carga(std::move(carregar));
  g_object_set_data_full(G_OBJECT(aba), "zerezi-primeira-carga", carga,
                         [](gpointer d) { delete static_cast<Carga*>(d); });
  g_signal_connect(aba, "map", G_CALLBACK(aoMostrarPrimeiro), carga);
  return aba;
}

} // namespace zerezi
