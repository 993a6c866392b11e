#pragma once
// Helpers shared by the parts of Store.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zerezi::preferencias_detalhe {

// Trimmed and lower-cased, as account ids and hosts are compared.
std::string normalizar(const std::string& texto);
// A JSON value as text: strings as they are, anything else in its JSON form.
std::string textoDe(const nlohmann::json& valor);
// Parsed JSON, or nothing for text that is not JSON.
std::optional<nlohmann::json> analisar(const std::string& texto);
std::string emJson(const nlohmann::json& valor);
// The objects of a JSON list kept as text; anything else reads as none.
std::vector<nlohmann::json> objetosDaLista(const std::optional<std::string>& texto);
// A JSON number as a whole number (reals truncated), nothing otherwise.
std::optional<std::int64_t> inteiroDe(const nlohmann::json& valor);

} // namespace zerezi::preferencias_detalhe
