#pragma once
// The awaited answer of a modal dialog, for the git panel's questions and the
// conflicts dialog: the response, or GTK_RESPONSE_NONE when it went away.
#include <coroutine>
#include <memory>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class RespostaDoDialogoGit {
public:
  // Shows `dialogo`; destroyed after the first response (or with this object).
  explicit RespostaDoDialogoGit(GtkWidget* dialogo);
  RespostaDoDialogoGit(const RespostaDoDialogoGit&) = delete;
  ~RespostaDoDialogoGit();
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  int await_resume() const;

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace zerezi
