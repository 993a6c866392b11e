#include "ui/mensagem/message_view.hpp"

#include <gtk/gtk.h>

#include "data/registros/message.hpp"

namespace zerezi {

// Plain text until the Markdown view lands.
GtkWidget* MessageView(AppState&, const EntradasDaMensagem& entradas) {
  GtkWidget* rotulo = gtk_label_new("");
  gtk_widget_set_name(rotulo, "message_view");
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(rotulo), TRUE);
  gtk_label_set_selectable(GTK_LABEL(rotulo), TRUE);
  atualizarMessageView(rotulo, entradas);
  gtk_widget_show(rotulo);
  return rotulo;
}

void atualizarMessageView(GtkWidget* vista, const EntradasDaMensagem& entradas) {
  if (!entradas.message) return;
  const std::string texto = entradas.message->text();
  if (texto != gtk_label_get_text(GTK_LABEL(vista))) gtk_label_set_text(GTK_LABEL(vista), texto.c_str());
}

bool mensagemTemEstadoVisualFinal(const Message& m) {
  return m.status == "completed" || m.status == "failed" || m.status == "cancelled";
}

bool respostaEstaVisualmenteEmStreaming(const Message& m, bool transmitindo) {
  return transmitindo && m.role == "assistant" && !mensagemTemEstadoVisualFinal(m);
}

} // namespace zerezi
