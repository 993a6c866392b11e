#pragma once
// Lenient readers of JSON values shared by the record codecs (sources only).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zerezi::leitura {

using Json = nlohmann::ordered_json;

// The value under `chave`, or nullptr when missing or null (or `objeto` is no object).
const Json* valorDe(const Json& objeto, std::string_view chave);

// A text as it is, a number in decimal, a boolean as "true"/"false"; lists
// and objects as their JSON encoding.
std::string formaDeTexto(const Json& valor);
std::optional<std::string> formaDeTexto(const Json& objeto, std::string_view chave);
// The same, or `padrao` when the value is missing or null.
std::string forma(const Json& objeto, std::string_view chave, std::string_view padrao = {});

// Truncated toward zero and clamped to 64 bits; nullopt for NaN.
std::optional<std::int64_t> inteiroDeReal(double valor);

// Any number turned into an integer; nullopt when missing; a present value
// that is not a number raises ErroDeRegistro.
std::optional<std::int64_t> numeroInteiro(const Json& objeto, std::string_view chave);
std::optional<double> numeroReal(const Json& objeto, std::string_view chave);
// Strict kinds: present and of another kind raises.
std::optional<std::string> texto(const Json& objeto, std::string_view chave);
std::optional<bool> booleano(const Json& objeto, std::string_view chave);
// True exactly when the value is the boolean true.
bool verdadeiro(const Json& objeto, std::string_view chave);

// Compact JSON text; ill-formed UTF-8 in texts becomes U+FFFD instead of throwing.
std::string codificar(const Json& valor);

// The JSON decoded from `texto`, or nullopt when it does not decode.
std::optional<Json> decodificar(std::string_view texto);

} // namespace zerezi::leitura
