#pragma once
// The provider editor's model panels and its certification matrix block.
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ProviderProfile;

// The default-model picker ("modelos-escolha"): one radio row per model
// matching the filter; completes with the chosen id, none when dismissed.
base::Tarefa<std::optional<std::string>> escolherModelo(std::vector<std::string> modelos, std::string atual);

// The visible-models chooser ("modelos-visiveis"): completes with the marked
// ids (empty: every model), none when cancelled.
base::Tarefa<std::optional<std::vector<std::string>>> escolherModelosVisiveis(
    AppState& estado, std::vector<std::string> modelos, std::optional<std::vector<std::string>> visiveis,
    std::optional<std::string> presetId);

// The certification matrix of the model in `campoModelo` (else the
// profile's), or nullptr when there is nothing to show.
GtkWidget* matrizCertificacaoCode(const ProviderProfile& perfil, const std::string& campoModelo,
                                  const std::string& versaoRuntime);

} // namespace zerezi
