#pragma once
// The bottom strip of the room page: attach, cancel a recording and
// mention, the text field with its emoji button, and the filled button that
// sends, records or sends the voice note; files pasted or dropped on it wait
// to go with the next message.
#include <string>
#include <vector>

#include "app/chat/compositor/arquivo_de_entrada.hpp"
#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class EstadoDaSala;

// "equipe-compositor-da-sala"; it lives while `estado` does.
GtkWidget* CompositorDaSala(EstadoDaSala& estado);
// Follows the state after each change (recording, text, attachments).
void atualizarCompositorDaSala(GtkWidget* compositor);
void focarCompositorDaSala(GtkWidget* compositor);
void limparCompositorDaSala(GtkWidget* compositor);
// The field's text now.
std::string textoDoCompositorDaSala(GtkWidget* compositor);

// Files pasted or dropped: none when they would pass the waiting limit (a
// notice says so), else one at a time while the page, the room and the
// account stay the same.
base::Tarefa<void> receberArquivosNaSala(EstadoDaSala& estado, std::vector<ArquivoDeEntrada> arquivos);

} // namespace zerezi
