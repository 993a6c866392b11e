#pragma once
// The parallel tasks of one conversation, or of every conversation of the
// account: their rows with times and forecasts, their controls and the form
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

enum class AlcanceDasParalelas { daConversa, todasAsConversas };

// With `daConversa` a blank id lists nothing and offers no form, as it
// belongs to no conversation; `todasAsConversas` ignores the id and offers
// no form. An empty `iniciar` starts through the application state.
GtkWidget* TarefasParalelasPainel(std::string conversaId, AlcanceDasParalelas alcance,
                                  InicioDaTarefaParalela iniciar = {});

} // namespace zerezi
