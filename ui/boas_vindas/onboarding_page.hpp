#pragma once
// The first page before any provider exists and before the welcome is
// skipped: start as a guest, sign in or create an account, or bring the key
// of another provider.
#include <chrono>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

struct OpcoesDaBoasVindas {
  // How long the guest start is waited for; it goes on after that.
  std::chrono::milliseconds limiteDoConvidado{40'000};
};

// A floating page; `estado` must outlive it.
GtkWidget* OnboardingPage(AppState& estado, OpcoesDaBoasVindas opcoes = {});

} // namespace zerezi
