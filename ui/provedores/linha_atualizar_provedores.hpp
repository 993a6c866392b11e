#pragma once
// The head row of the settings section "Provedores": updates of the
// installed coding-agent tools in use, their versions and the switch of
// automatic updates.
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Rebuilds whenever the updater changes; empty while no tool is in use.
GtkWidget* linhaAtualizarProvedores();

// Shows the exact command and answers whether the person chose to run it.
base::Tarefa<bool> confirmarComandoDoProvedor(std::string comando);

} // namespace zerezi
