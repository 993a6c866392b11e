#pragma once
// Awaiting a GtkDialog's response inside a task.
#include <gtk/gtk.h>

#include <coroutine>
#include <memory>
#include <optional>

#include "base/cancelamento.hpp"

namespace zerezi::dialogos {

// Shows the dialog and resumes with its response id. Destroying the
// awaiting frame destroys the dialog; a cancelled token answers
// GTK_RESPONSE_CANCEL. The awaiter owns the dialog.
class AguardaResposta {
public:
  AguardaResposta(GtkWidget* dialogo, std::optional<base::Cancelamento> cancelamento);
  ~AguardaResposta();
  AguardaResposta(const AguardaResposta&) = delete;
  AguardaResposta& operator=(const AguardaResposta&) = delete;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  int await_resume() const noexcept { return resposta_; }

private:
  // Shared with callbacks queued on the main loop; cleared when the awaiter dies.
  struct Vivo {
    AguardaResposta* self;
  };
  static void aoResponder(GtkDialog*, int resposta, gpointer dado);
  static void agendar(const std::shared_ptr<Vivo>& vivo, GSourceFunc fn);
  static gboolean retomar(gpointer dado);
  static gboolean cancelar(gpointer dado);

  GtkWidget* dialogo_;
  std::optional<base::Cancelamento> cancelamento_;
  base::Inscricao inscricao_;
  std::shared_ptr<Vivo> vivo_;
  std::coroutine_handle<> h_;
  gulong sinal_ = 0;
  int resposta_ = GTK_RESPONSE_NONE;
  bool respondeu_ = false;
};

// A modal dialog transient for the root window, or null without a screen.
GtkWidget* novoDialogo(const char* titulo);
// The same with the title also as the first line of its content (named
// "dialogo-titulo"): a window shown without decorations has no title bar.
GtkWidget* novoDialogoComTitulo(const char* titulo);

} // namespace zerezi::dialogos
