#include "mensagens/telas/chips_de_atendimento.hpp"

#include <gtk/gtk.h>

#include "mensagens/telas/contexto_conversa_mensagens.hpp"

namespace zerezi {

std::vector<ChipDeAtendimento> chipsDoResumo(const ValorJson&, const ValorJson&, std::string_view) { return {}; }

GtkWidget* ResumoAtendimento(const ValorJson&, const ValorJson&, std::string_view) {
  GtkWidget* w = gtk_flow_box_new();
  gtk_widget_set_name(w, "mensagens-resumo-atendimento");
  return w;
}

GtkWidget* chipsDeAtendimento(std::shared_ptr<ContextoConversaMensagens>) {
  return gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
}

} // namespace zerezi
