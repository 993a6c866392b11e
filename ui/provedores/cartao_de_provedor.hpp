#pragma once
// One configured provider on the settings page: its mark and name, how it is
// reached, its active models, and the actions to configure it and refresh
// its model list.
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ProviderProfile;

// Follows `estado`, which must outlive it, and the profile of that id in its
// list. `chave` names the card ("cartao-provedor-<id>" on the settings page).
GtkWidget* CartaoDeProvedor(AppState& estado, const ProviderProfile& perfil, std::function<void()> aoConfigurar,
                            const std::string& chave);

} // namespace zerezi
