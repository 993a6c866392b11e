#pragma once
// The awaited answer of a modal dialog already shown: its response, or
// GTK_RESPONSE_NONE when it went away by any other way (the window manager,
// its parent closing). The dialog is destroyed after its first response, or
// with this object when the asking frame goes first.
#include <coroutine>
#include <memory>

typedef struct _GtkWidget GtkWidget;

namespace zerezi::gtk {

class RespostaDoDialogo {
public:
  explicit RespostaDoDialogo(GtkWidget* dialogo);
  RespostaDoDialogo(const RespostaDoDialogo&) = delete;
  RespostaDoDialogo& operator=(const RespostaDoDialogo&) = delete;
  ~RespostaDoDialogo();

  bool await_ready() const noexcept;
  void await_suspend(std::coroutine_handle<> h) noexcept;
  int await_resume() const noexcept;

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace zerezi::gtk
