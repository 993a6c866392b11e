// The question asked before this computer becomes the executor of a
// conversation driven from another device.
#include <gtk/gtk.h>

#include <coroutine>
#include <memory>

#include "textos/idioma.hpp"
#include "ui/perguntas/perguntas_dos_servicos.hpp"

namespace zerezi {
namespace {

struct EstadoDoDialogo {
  GtkWidget* dialogo = nullptr;
  int resposta = GTK_RESPONSE_NONE;
  std::coroutine_handle<> esperando;
};
using RefDoEstado = std::shared_ptr<EstadoDoDialogo>;

void aoResponderAoPareamento(GtkDialog* dialogo, int resposta, gpointer dados) {
  (*static_cast<RefDoEstado*>(dados))->resposta = resposta;
  gtk_widget_destroy(GTK_WIDGET(dialogo));
}

// Closed by a button, the window manager or its parent window: the waiter
// resumes from the loop with whatever answer there was.
void aoDestruir(GtkWidget*, gpointer dados) {
  auto e = *static_cast<RefDoEstado*>(dados);
  e->dialogo = nullptr;
  if (!e->esperando) return;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer d) -> gboolean {
        auto& e = *static_cast<RefDoEstado*>(d);
        if (auto h = std::exchange(e->esperando, {})) h.resume();
        return G_SOURCE_REMOVE;
      },
      new RefDoEstado(e), [](gpointer d) { delete static_cast<RefDoEstado*>(d); });
}

void liberar(gpointer dados, GClosure*) { delete static_cast<RefDoEstado*>(dados); }

class RespostaDoDialogo {
public:
  explicit RespostaDoDialogo(GtkWidget* dialogo) : e_(std::make_shared<EstadoDoDialogo>()) {
    e_->dialogo = dialogo;
    g_signal_connect_data(dialogo, "response", G_CALLBACK(aoResponderAoPareamento), new RefDoEstado(e_), liberar,
                          G_CONNECT_DEFAULT);
    g_signal_connect_data(dialogo, "destroy", G_CALLBACK(aoDestruir), new RefDoEstado(e_), liberar,
                          G_CONNECT_DEFAULT);
  }
  RespostaDoDialogo(const RespostaDoDialogo&) = delete;
  // The asking frame went away: the question goes with it.
  ~RespostaDoDialogo() {
    e_->esperando = {};
    if (e_->dialogo) gtk_widget_destroy(e_->dialogo);
  }

  bool await_ready() const noexcept { return !e_->dialogo; }
  void await_suspend(std::coroutine_handle<> h) noexcept { e_->esperando = h; }
  int await_resume() const noexcept { return e_->resposta; }

private:
  RefDoEstado e_;
};

} // namespace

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

  RespostaDoDialogo resposta(dialogo);
  gtk_widget_show(dialogo);
  int r = co_await resposta;
  co_return r == GTK_RESPONSE_ACCEPT;
}

} // namespace zerezi
