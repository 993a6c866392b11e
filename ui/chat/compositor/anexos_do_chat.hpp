#pragma once
// The chat page's attachments: its attach button, and files pasted into or
// dropped on its compose box.
#include <vector>

#include "app/chat/compositor/arquivo_de_entrada.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class PaginaDoChat;

void anexarArquivosNaPagina(PaginaDoChat& pagina);
// One photo from the camera, added as the files are.
void tirarFotoNaPagina(PaginaDoChat& pagina);
// Stored and added to the pending attachments while the page still shows
// the same conversation of the same account.
base::Tarefa<void> receberArquivosNaPagina(PaginaDoChat& pagina, std::vector<ArquivoDeEntrada> arquivos);

} // namespace zerezi
