#pragma once
// Opens the screen a notice's destination names, through the root navigator.
#include <optional>
#include <string>

#include "app/links/destino_do_aviso.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class AppState;
class Navegador;

// Completes once the screen is open. A conversation that cannot be opened
// (another account is signed in) only says so at the top of the window.
base::Tarefa<void> abrirDestinoDoAviso(Navegador& navegador, DestinoDoAviso destino);
base::Tarefa<void> abrirDestinoDoAviso(AppState& estado, Navegador& navegador, DestinoDoAviso destino);

// The tasks on `aba` (published as the tasks panel's requested tab): the
// side panel of the open conversation when one is given and the window is
// there, else a page of the tasks of that conversation or of all.
void _abrirTarefas(AppState& estado, Navegador& navegador, std::optional<std::string> aba,
                   std::optional<std::string> conversaId);

// The first messaging account of the WhatsApp channel, in the inbox's order.
std::optional<std::string> _contaDoWhatsapp();

// For the notice and deep-link openers: parses `link` and opens it on the
// root navigator; false when it names nothing or there is no window.
bool abrirLinkDoAvisoNaRaiz(const std::string& link);

} // namespace zerezi
