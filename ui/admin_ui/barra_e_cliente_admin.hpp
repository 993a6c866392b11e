#pragma once
// What every staff page's load shares: the top bar with its refresh, the
// bar that pulses while a reply is on the way, and the ask through a fresh
// client of the account signed in.
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ZiVidu;

// A staff page's top bar: the title, and the refresh button named
// `nomeDoAtualizar` at its end, given back in `atualizar`. An empty
// `nomeDoTitulo` leaves the title unnamed.
GtkWidget* barraDeTituloAdmin(const char* titulo, const std::string& nomeDoTitulo, const std::string& nomeDoAtualizar,
                              GtkWidget** atualizar);

// An indeterminate bar named `nome`, read as "Carregando...", that pulses
// while it is shown and stops with its widget.
GtkWidget* barraQuePulsa(const std::string& nome);

// A load through a fresh client of the account signed in at that moment;
// signed out it fails with "Entre na sua conta Zerezi." without asking.
std::function<base::Tarefa<nlohmann::json>()>
pedirComClienteDaConta(AppState& estado, std::function<base::Tarefa<nlohmann::json>(const ZiVidu&)> pedido);

} // namespace zerezi
