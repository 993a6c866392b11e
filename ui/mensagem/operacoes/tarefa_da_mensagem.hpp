#pragma once
// Turning a message into a task text the person reviews before the composer
// gets it.
#include <optional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class Message;

// The dialog "Criar tarefa" over the message's public text; the task text
// for the composer, or none when cancelled.
base::Tarefa<std::optional<std::string>> prepararTarefaDaMensagem(GtkWidget* contexto, const Message& mensagem);

} // namespace zerezi
