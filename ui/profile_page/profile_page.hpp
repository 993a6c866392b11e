#pragma once
// The profile page: identity header, then the tabs "Conta", "Plano" and
// "Segurança" with the account's cards. Also shown inside the settings page.
#include <chrono>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// Named "pagina-perfil"; `estado` must outlive it.
GtkWidget* ProfilePage(AppState& estado, bool embutida);

// Registers "perfil" with the settings pages.
void instalarPaginaDoPerfil();

// How long a copied account key stays on the clipboard. Tests shorten it.
std::chrono::milliseconds& esperaParaLimparAChave();
// The selection the key is copied to: the clipboard; tests use one of their own.
std::string& selecaoDaChave();

} // namespace zerezi
