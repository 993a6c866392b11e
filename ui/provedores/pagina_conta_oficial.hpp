#pragma once
// The provider editor of a profile reached through an installed
// coding-agent tool's own account: the tool's state, install, sign-in and
// sign-out, the account's models, a Code test and its matrix.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ProviderProfile;
struct Preset;

// Named "pagina_conta_oficial". `estado` must outlive it.
GtkWidget* PaginaContaOficial(AppState& estado, const Preset* preset, const ProviderProfile* perfil);

} // namespace zerezi
