// The question asked before this computer becomes the executor of a
// conversation driven from another device.
#include <gtk/gtk.h>

#include <coroutine>
#include <memory>

#include "textos/idioma.hpp"
#include "ui/perguntas/perguntas_dos_servicos.hpp"
#include "ui/vista/resposta_do_dialogo.hpp"

namespace zerezi {

base::Tarefa<bool> perguntarPareamentoNoDialogo(GtkWindow* pai, std::string nomeDaConversa) {
  GtkWidget* dialogo = gtk_message_dialog_new(pai,
                                              static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                              GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", t("Autorizar este computador?"));
  gtk_widget_set_name(dialogo, "dialogo_pareamento_executor");
  std::string corpo = preencher(t("Um link pede que este computador execute o trabalho da conversa “{conversa}”, comandada de outro aparelho. Autorize só se foi você quem pediu."),
                                {{"conversa", nomeDaConversa}});
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialogo), "%s", corpo.c_str());
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "pareamento_cancelar");
  GtkWidget* autorizar = gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Autorizar"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(autorizar, "pareamento_autorizar");
  gtk_dialog_set_default_response(GTK_DIALOG(dialogo), GTK_RESPONSE_CANCEL);
  gtk_widget_grab_focus(cancelar);

  gtk::RespostaDoDialogo resposta(dialogo);
  gtk_widget_show(dialogo);
  int r = co_await resposta;
  co_return r == GTK_RESPONSE_ACCEPT;
}

} // namespace zerezi
