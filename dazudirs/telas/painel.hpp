#pragma once
// A companion's management panel: one scrolling column of cards that shows
// what the companion is and does and offers every edit of it, all made
// through the companion engine. It follows the engine while shown.
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "dazudirs/contas_conectadas.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

struct OpcoesDoPainelDaDazudir {
  // The folder picker; none: the desktop's. Tests hand in their own.
  std::function<base::Tarefa<std::optional<std::string>>(GtkWidget* origem)> escolherPasta;
  // How the connected Google services are read; none: the signed-in account's.
  std::function<ContasConectadas::Acesso()> acessoDasContas;
};

// "dazudir-painel"; an empty box taking no space while the engine holds no
// companion with that id.
GtkWidget* PainelDaDazudir(AppState& estado, std::string dazudirId, OpcoesDoPainelDaDazudir opcoes = {});

} // namespace zerezi
