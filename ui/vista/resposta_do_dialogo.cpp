#include "ui/vista/resposta_do_dialogo.hpp"

#include <gtk/gtk.h>

#include <utility>

namespace zerezi::gtk {

struct RespostaDoDialogo::Estado {
  GtkWidget* dialogo = nullptr;
  int resposta = GTK_RESPONSE_NONE;
  std::coroutine_handle<> esperando;
};

namespace {

using RefDaResposta = std::shared_ptr<RespostaDoDialogo::Estado>;

void respostaSoltar(gpointer dados, GClosure*) { delete static_cast<RefDaResposta*>(dados); }

// Closed any way: the waiter resumes from the loop, after the signal handler
// returned, with whatever answer there was.
void respostaAoDestruir(GtkWidget*, gpointer dados) {
  auto e = *static_cast<RefDaResposta*>(dados);
  e->dialogo = nullptr;
  if (!e->esperando) return;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer d) -> gboolean {
        auto& e = *static_cast<RefDaResposta*>(d);
        if (auto h = std::exchange(e->esperando, {})) h.resume();
        return G_SOURCE_REMOVE;
      },
      new RefDaResposta(e), [](gpointer d) { delete static_cast<RefDaResposta*>(d); });
}

} // namespace

RespostaDoDialogo::RespostaDoDialogo(GtkWidget* dialogo) : e_(std::make_shared<Estado>()) {
  e_->dialogo = dialogo;
  g_signal_connect_data(
      dialogo, "response", G_CALLBACK(+[](GtkDialog* d, int resposta, gpointer dados) {
        (*static_cast<RefDaResposta*>(dados))->resposta = resposta;
        gtk_widget_destroy(GTK_WIDGET(d));
      }),
      new RefDaResposta(e_), respostaSoltar, G_CONNECT_DEFAULT);
  g_signal_connect_data(dialogo, "destroy", G_CALLBACK(respostaAoDestruir), new RefDaResposta(e_), respostaSoltar,
                        G_CONNECT_DEFAULT);
}

RespostaDoDialogo::~RespostaDoDialogo() {
  // The asking frame went away: the question goes with it.
  e_->esperando = {};
  if (e_->dialogo) gtk_widget_destroy(e_->dialogo);
}

bool RespostaDoDialogo::await_ready() const noexcept { return !e_->dialogo; }
void RespostaDoDialogo::await_suspend(std::coroutine_handle<> h) noexcept { e_->esperando = h; }
int RespostaDoDialogo::await_resume() const noexcept { return e_->resposta; }

} // namespace zerezi::gtk
