#pragma once
// One queued prompt in the queue panel: its text, its place and the handle
// it is dragged by.
#include <cstddef>
#include <functional>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Message;

// Named "linha-fila-<id>"; its place is the queue's own count
// (`posicaoNaFila`). The handle, named "alca-da-fila", is the row's data
// "zerezi-alca", and the label of its estimate "zerezi-previsao".
GtkWidget* EtiquetaDaFila(AppState& estado, const Message& mensagem, bool compacto);

// Runs one queue operation out of the signal that asked (the redraw it
// causes may destroy the pressed control); a failure gives one notice while
// `tela` is still shown. `operacao` is handed `tela`, null once it is gone.
// Nothing is undone or retried.
void acaoNaFila(GtkWidget* tela, std::function<base::Tarefa<void>(GtkWidget* const& tela)> operacao);

} // namespace zerezi
