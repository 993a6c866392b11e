#pragma once
// Deleting the signed-in account on the service for good, after a warning,
// an explicit acknowledgement and, for accounts with one, the password.
#include <functional>

#include "base/tarefa.hpp"

typedef struct _GtkWindow GtkWindow;

namespace zerezi {

class AppState;
class ZiVidu;

// True once the service confirmed the deletion; false when the person chose
// to stay. A refusal is shown inside the dialog, which stays open.
base::Tarefa<bool> ExcluirContaDialogo(GtkWindow* pai, ZiVidu cliente);

// The whole flow over the state's account: the dialog, then, only after the
// service confirmed, clearing this computer (`sair`, by default signing out
// and deleting every local conversation), the notice that nothing is left and
// the way back to the first page.
base::Tarefa<void> excluirConta(AppState& estado, std::function<base::Tarefa<void>()> sair = {});

} // namespace zerezi
