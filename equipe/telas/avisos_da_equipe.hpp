#pragma once
// The team inbox's notices: the strip in the window while the app is in
// front, a desktop notice with the author's photo otherwise, and either
// opening its conversation.
namespace zerezi {

class Navegador;

namespace avisos_da_equipe {
// Installs the inbox's arrival and opening actions over the root navigator
// and starts the inbox.
void ligarCaixaDaEquipe(Navegador* navegador);
bool ligada();
} // namespace avisos_da_equipe

} // namespace zerezi
