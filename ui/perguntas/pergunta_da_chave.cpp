// The question before an SSH key first goes to the account's vault.
#include <gtk/gtk.h>

#include "textos/idioma.hpp"
#include "ui/perguntas/perguntas_dos_servicos.hpp"

namespace zerezi {

namespace {

void aoResponderAPerguntaDaChave(GtkDialog* dialogo, gint resposta, gpointer dado) {
  GTask* tarefa = G_TASK(dado);
  g_task_return_int(tarefa, resposta);
  g_object_unref(tarefa);
  gtk_widget_destroy(GTK_WIDGET(dialogo));
}

} // namespace

base::Tarefa<std::optional<bool>> perguntarChaveNaNuvemNoDialogo(GtkWindow* janela) {
  auto abrir = [janela](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    GTask* tarefa = g_task_new(nullptr, c, cb, d);
    GtkWidget* dialogo = gtk_message_dialog_new(janela, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                                GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
                                                t("Guardar a chave SSH na sua conta?"));
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialogo), "%s",
        t("Para conectar esta pasta em outros aparelhos, a chave privada SSH e a senha dela seriam enviadas ao cofre da sua conta Zerezi. Sem isso, elas ficam só neste computador."));
    gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Manter só aqui"), GTK_RESPONSE_NO);
    gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Guardar na conta"), GTK_RESPONSE_YES);
    gtk_dialog_set_default_response(GTK_DIALOG(dialogo), GTK_RESPONSE_NO);
    gtk_widget_set_name(dialogo, "pergunta_chave_na_nuvem");
    g_signal_connect(dialogo, "response", G_CALLBACK(aoResponderAPerguntaDaChave), tarefa);
    gtk_widget_show(dialogo);
  };
  auto chamada = base::gio(abrir);
  base::ResultadoGio r = co_await chamada;
  GError* erro = nullptr;
  const gssize resposta = g_task_propagate_int(G_TASK(r.get()), &erro);
  if (erro) {
    g_error_free(erro);
    co_return std::nullopt;
  }
  if (resposta == GTK_RESPONSE_YES) co_return true;
  if (resposta == GTK_RESPONSE_NO) co_return false;
  // Closed without an answer: asked again next time.
  co_return std::nullopt;
}

} // namespace zerezi
