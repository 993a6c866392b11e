#include "ui/tarefas_longas_central/tarefas_longas_central.hpp"

#include <gtk/gtk.h>

namespace zerezi {

GtkWidget* centralDeMissoes(EntradasDaCentral, std::vector<MissaoLonga>) {
  return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
}
void atualizarCentralDeMissoes(GtkWidget*, std::vector<MissaoLonga>) {}
GtkWidget* cartaoCenarioRegressao(const CenarioRegressaoMissao&) { return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0); }

} // namespace zerezi
