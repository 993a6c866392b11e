#pragma once
// The settings page at its least: the providers section lists one card per
// provider; and the editor page of a new provider, named for its preset.
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace zerezi {

class AppState;

// Named "pagina_ajustes"; `secao` ("provedores") is the section shown first.
GtkWidget* SettingsPage(AppState& estado, const std::string& secao);
// Named "pagina_provedor_novo".
GtkWidget* ProviderPage(const std::string& presetId);

// The provider picker: a modal list of presets; `aoEscolher` gets the chosen
// preset's id, and is not called when the person closes it.
void showProviderPicker(GtkWindow* janela, std::function<void(std::string)> aoEscolher);

} // namespace zerezi
