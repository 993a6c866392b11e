#pragma once
// JSON decoding and encoding of large texts and bodies off the main loop.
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

// The value of a JSON text; decoded on a worker when the text is longer than
// kLimiteNoLugar UTF-16 units. A text that is not JSON raises
// nlohmann::json::parse_error: at the call when it is small, through the
// task when it is large.
base::Tarefa<nlohmann::ordered_json> jsonDecodeFora(std::string texto);

} // namespace zerezi::json_fora
