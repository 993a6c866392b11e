#pragma once
// The provider editor of a profile reached through an installed
// coding-agent tool's own account: the tool's state, install, sign-in and
// sign-out, the account's models, a Code test and its matrix.
#include <functional>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ProviderProfile;
struct Preset;

// Named "pagina_conta_oficial". `aoConectar` runs once with the stored
// profile when a connection started here finds the account signed in (a
// caller such as the welcome page moves on then). `estado` must outlive it.
GtkWidget* PaginaContaOficial(AppState& estado, const Preset* preset, const ProviderProfile* perfil,
                              std::function<void(const ProviderProfile&)> aoConectar = {});

} // namespace zerezi
