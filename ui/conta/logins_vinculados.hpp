#pragma once
// The social logins that open the signed-in account: one row per provider
// with its state and a button to link it through the browser or unlink it.
#include <functional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

struct OpcoesDosLogins {
  std::string base;                            // the account service's base address
  std::function<base::Tarefa<std::string>()> chave; // the account key, read for each request
  // False once the account changed: a late answer is then dropped. Always
  // true when not given.
  std::function<bool()> vigente;
};

// Named "logins-vinculados"; its rows "login-vinculado-" + provider id.
GtkWidget* LoginsVinculados(OpcoesDosLogins opcoes);

// The list as a page of its own, for the signed-in account-service profile.
GtkWidget* PaginaDeLoginsVinculados(AppState& estado, bool embutida);

// Registers the "logins" page.
void instalarPaginasDoLoginSocial();

} // namespace zerezi
