#pragma once
// What the main process does with the links it receives.
#include <functional>
#include <string>
#include <vector>

#include "app/deep_links/deep_links.hpp"

namespace zerezi {

class AppState;

// The handlers the main process gives: open by link (back to the first page
// on success) and accept the pairing, each followed by its notice. Until
// this computer can accept a pairing, `parear` is empty and
// `pareamentoIndisponivel` says so.
struct ManipuladoresDeDeepLinks {
  DeepLinks::AbrirConversa abrirConversa;
  DeepLinks::Parear parear;
  DeepLinks::AoTerminar depoisDeAbrir;
  DeepLinks::AoTerminar depoisDeParear;
  std::function<void()> pareamentoIndisponivel;
};
ManipuladoresDeDeepLinks manipuladoresDoProcessoPrincipal(AppState& estado);

// Starts the process's receiver with those handlers.
base::Tarefa<void> iniciarDeepLinks(AppState& estado, std::vector<std::string> argumentos);

} // namespace zerezi
