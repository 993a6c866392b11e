#pragma once
// The parallel tasks of one conversation (or of the account, for an empty
// id): their rows with times and forecasts, their controls and the form
// that starts a new one.
#include <functional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Starts a parallel task of the conversation; a failure carries the text the
// form shows.
using InicioDaTarefaParalela =
    std::function<base::Tarefa<void>(std::string conversaId, std::string instrucao, std::string titulo)>;

// An empty `iniciar` starts through the application state.
GtkWidget* TarefasParalelasPainel(std::string conversaId, InicioDaTarefaParalela iniciar = {});

} // namespace zerezi
