#pragma once
// JSON encoding of large bodies off the main loop.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi::json_fora {

inline constexpr std::size_t kLimiteNoLugar = 65535;

// The estimated encoded size: each text's length plus 2, 8 per other
// scalar; counting stops past kLimiteNoLugar.
std::size_t tamanhoEstimado(const nlohmann::ordered_json& valor);

// The JSON text of `objeto`; encoded on a worker when it is estimated
// larger than kLimiteNoLugar, in place otherwise. Ill-formed UTF-8 in texts
// becomes U+FFFD.
base::Tarefa<std::string> jsonEncodeFora(nlohmann::ordered_json objeto);

} // namespace zerezi::json_fora
