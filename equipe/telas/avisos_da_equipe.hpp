#pragma once
// The team inbox's notices: the strip in the window while the app is in
// front, a desktop notice with the author's photo otherwise, and either
// opening its conversation.
#include "base/tarefa.hpp"
#include "equipe/caixa_da_equipe.hpp"

namespace zerezi {

class AppState;
class Navegador;

namespace avisos_da_equipe {
// Installs the inbox's hooks over the application state, its arrival and
// opening actions over the root navigator, and starts the inbox.
void ligarCaixaDaEquipe(Navegador* navegador);
bool ligada();

// What the inbox needs of the application: the account, its changes, the
// main window in front or not, and the desktop notices.
CaixaDaEquipe::Ganchos ganchosDoApp(AppState& estado);
// The arrival strip and the opening of a conversation, over `navegador`
// (the root one when null).
void instalarAcoes(Navegador* navegador);
// The strip of an arrival on the navigator's overlay.
void _mostrar(Navegador* navegador, const ChegadaNaCaixa& chegada);
// Opens the arrival's conversation while the navigator shows a screen.
void abrirDaChegada(Navegador* navegador, const ChegadaNaCaixa& chegada);
// The desktop notice of an arrival, with the sender's photo.
base::Tarefa<void> avisarNoDesktop(AvisoDaCaixa aviso);
} // namespace avisos_da_equipe

} // namespace zerezi
