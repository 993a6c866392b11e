#include "ui/git_guiado/dialogos_git.hpp"

#include <gtk/gtk.h>

#include <utility>

namespace zerezi {

struct RespostaDoDialogoGit::Estado {
  GtkWidget* d = nullptr;
  std::coroutine_handle<> h;
  int resposta = GTK_RESPONSE_NONE;
  bool esperando = false;
};

RespostaDoDialogoGit::RespostaDoDialogoGit(GtkWidget* dialogo) : e_(std::make_shared<Estado>()) { e_->d = dialogo; }

RespostaDoDialogoGit::~RespostaDoDialogoGit() {
  e_->esperando = false;
  if (e_->d) gtk_widget_destroy(std::exchange(e_->d, nullptr));
}

void RespostaDoDialogoGit::await_suspend(std::coroutine_handle<> h) {
  e_->h = h;
  e_->esperando = true;
  g_signal_connect_data(e_->d, "response", G_CALLBACK(+[](GtkDialog*, int resposta, gpointer p) {
                          auto e = *static_cast<std::shared_ptr<Estado>*>(p);
                          if (!e->d || !e->esperando) return;
                          e->resposta = resposta;
                          e->esperando = false;
                          // The caller reads the fields before it lets the dialog go.
                          e->h.resume();
                        }),
                        new std::shared_ptr<Estado>(e_),
                        [](gpointer p, GClosure*) { delete static_cast<std::shared_ptr<Estado>*>(p); },
                        G_CONNECT_DEFAULT);
  gtk_widget_show_all(e_->d);
}

int RespostaDoDialogoGit::await_resume() const { return e_->resposta; }

} // namespace zerezi
