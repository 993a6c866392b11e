#pragma once
// The providers block of the settings page: a card per provider that opens
// its editor, and the way to add one. The page itself lives in settings_page,
// which draws the rows that add a provider or pass one on.
#include <string>

#include "ui/provedores/publico/provider_page.hpp"
#include "ui/provedores/publico/seletor_de_provedor.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// The cards follow the list of providers while the block is shown.
GtkWidget* SecaoDosProvedores(AppState& estado);

// The provider picker, then the editor of the chosen preset on the root navigator.
void abrirNovoProvedor(AppState& estado);

} // namespace zerezi
