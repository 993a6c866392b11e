// The question asked before a paired device changes a parallel task's git
// work here: the person at this computer has the last word.
#include <gtk/gtk.h>

#include <coroutine>

#include "textos/idioma.hpp"
#include "ui/perguntas/perguntas_dos_servicos.hpp"
#include "ui/vista/resposta_do_dialogo.hpp"

namespace zerezi {

base::Tarefa<bool> perguntarPedidoParaleloNoDialogo(GtkWindow* pai, std::string texto) {
  GtkWidget* dialogo = gtk_message_dialog_new(pai,
                                              static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                              GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", t("Git e revisão"));
  gtk_widget_set_name(dialogo, "dialogo_pedido_paralelo");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialogo), "%s", texto.c_str());
  GtkWidget* recusar = gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Recusar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(recusar, "pedido_paralelo_recusar");
  GtkWidget* permitir = gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Liberar"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(permitir, "pedido_paralelo_permitir");
  // A stray Enter must not approve what another device asked for.
  gtk_dialog_set_default_response(GTK_DIALOG(dialogo), GTK_RESPONSE_CANCEL);
  gtk_widget_grab_focus(recusar);

  gtk::RespostaDoDialogo resposta(dialogo);
  gtk_widget_show(dialogo);
  int r = co_await resposta;
  co_return r == GTK_RESPONSE_ACCEPT;
}

} // namespace zerezi
