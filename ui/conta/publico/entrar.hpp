#pragma once
// The sign-in page: e-mail and password, creating an account, and the
// password-reset link. Shown as a dialog over the window or as a page.
#include <functional>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

struct OpcoesDaContaPage {
  bool criando = false;   // opens in the create-account mode
  bool emDialogo = false; // a close button instead of going back
  // Once, with true after a successful sign-in, false by the close button.
  // Not called when the page goes without a result (back, dismissed).
  std::function<void(bool)> aoFechar;
};

// Named "conta_page"; `estado` must outlive it. Without `aoFechar` a page
// that signed in takes itself off the root navigator.
GtkWidget* ContaPage(AppState& estado, OpcoesDaContaPage opcoes = {});

// The page in a dialog ("entrar-modal") transient for the root navigator's
// window. `aoTerminar` gets true only when the person signed in.
void abrirEntrar(AppState& estado, bool criando, std::function<void(bool)> aoTerminar);

} // namespace zerezi
