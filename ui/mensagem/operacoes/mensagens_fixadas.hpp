#pragma once
// The dialog listing the messages a person pinned in one of their own
// conversations; pins live on this computer only, so it works offline.
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// Opens the dialog of conversation `conversa` over `contexto`'s window; ends
// when it closes. Nothing opens for a missing or foreign conversation, once
// `contexto` is gone, or after the local account changed.
base::Tarefa<void> abrirMensagensFixadas(GtkWidget* contexto, AppState& estado, std::string conversa);

} // namespace zerezi
