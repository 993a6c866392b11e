#pragma once
// The provider editor: name, address, key, models, instructions, switches
// and limits of one provider, saved with its key in the keyring.
#include <functional>
#include <optional>

#include "llm/entorno/deteccao_local.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ProviderProfile;
struct Preset;

// A profile (or preset) reached through a coding-agent tool's own account
// gets the official account page instead, which hands the profile to
// `aoSalvar` once the account is connected. Otherwise named
// "pagina_provedor_novo" for a new provider (of `preset`, else the
// table's last one) and "pagina_provedor" for `perfil`, which it copies.
// After a save it takes itself off the root navigator and hands the saved
// profile to `aoSalvar`; leaving it otherwise calls nothing. A new provider
// found by the local search starts with that server's address and models.
// `estado` must outlive it.
GtkWidget* ProviderPage(AppState& estado, const Preset* preset, const ProviderProfile* perfil,
                        std::function<void(const ProviderProfile&)> aoSalvar = {},
                        std::optional<ProvedorLocalEncontrado> servidor = std::nullopt);

} // namespace zerezi
