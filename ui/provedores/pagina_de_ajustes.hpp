#pragma once
// The settings page at its least: the providers section, with a card per
// provider that opens its editor, and the way to add one.
#include <string>

#include "ui/provedores/provider_page.hpp"
#include "ui/provedores/seletor_de_provedor.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// Named "pagina_ajustes"; `secao` ("provedores") is the section shown first.
GtkWidget* SettingsPage(AppState& estado, const std::string& secao);

// The provider picker, then the editor of the chosen preset on the root navigator.
void abrirNovoProvedor(AppState& estado);

} // namespace zerezi
