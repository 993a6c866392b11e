#pragma once
// The official connectors of the account: outside services the maker's
// server reaches through their own sign-in, connected in the browser.
#include <chrono>
#include <functional>
#include <optional>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ZiVidu;

struct OpcoesDosConectores {
  // The client of the signed-in account, asked anew before every request;
  // none when signed out.
  std::function<base::Tarefa<std::optional<ZiVidu>>()> cliente;
  // After a connector was connected or disconnected.
  std::function<void()> aoMudar;
  // How often and how many times a connect attempt reads the list again.
  std::chrono::milliseconds intervalo{3000};
  int leituras = 300;
};

GtkWidget* ConectoresOficiais(OpcoesDosConectores opcoes);
// Over the state's account, reconnecting the maker's server tools after a change.
GtkWidget* ConectoresOficiais(AppState& estado);

} // namespace zerezi
