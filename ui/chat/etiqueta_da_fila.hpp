#pragma once
// One queued prompt in the queue panel: its text, its place and the handle
// it is dragged by.
#include <cstddef>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Message;

// `posicao` counts from 0; the handle, named "alca-da-fila", is the row's
// data "zerezi-alca", and the label of its estimate "zerezi-previsao".
GtkWidget* EtiquetaDaFila(AppState& estado, const Message& mensagem, std::size_t posicao, bool compacto);

} // namespace zerezi
