#include "ui/perguntas/dialogo_de_pergunta.hpp"

#include <gtk/gtk.h>

#include <coroutine>

#include "ui/vista/resposta_do_dialogo.hpp"

namespace zerezi {

base::Tarefa<bool> perguntarNoDialogo(GtkWindow* pai, PerguntaDoDialogo p) {
  const auto modos = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);
  GtkWidget* dialogo =
      gtk_message_dialog_new(pai, modos, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", p.titulo.c_str());
  gtk_widget_set_name(dialogo, p.nome);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialogo), "%s", p.corpo.c_str());
  GtkWidget* recusa = gtk_dialog_add_button(GTK_DIALOG(dialogo), p.recusa.c_str(), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(recusa, p.nomeDaRecusa);
  GtkWidget* sim = gtk_dialog_add_button(GTK_DIALOG(dialogo), p.sim.c_str(), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(sim, p.nomeDoSim);
  gtk_dialog_set_default_response(GTK_DIALOG(dialogo), GTK_RESPONSE_CANCEL);
  gtk_widget_grab_focus(recusa);

  gtk::RespostaDoDialogo resposta(dialogo);
  gtk_widget_show(dialogo);
  int r = co_await resposta;
  co_return r == GTK_RESPONSE_ACCEPT;
}

} // namespace zerezi
