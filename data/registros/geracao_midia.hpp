#pragma once
// The state of a media generation on the maker's service, as a chunk of an
// answer reports it.
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "data/registros/valor_json.hpp"

namespace zerezi::geracao_midia {

// A clean copy of a valid generation state ("kind", "provenance", "state",
// and "queuePosition"/"estimatedSeconds" where they apply), or none.
std::optional<ValorJson> normalizarGeracaoMidia(const nlohmann::ordered_json& valor);

} // namespace zerezi::geracao_midia
