#pragma once
// Lenient readers of service JSON shared by the inbox records: a missing or
// null key takes its default, a flag is true only for the literal true, a
// number keeps its integer part.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zerezi::leitura_registros {

inline const nlohmann::json* campo(const nlohmann::json& j, const char* chave) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return nullptr;
  return &*it;
}

// A text value as itself; any other value as its JSON text.
inline std::string comoTexto(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  return v.dump();
}

inline std::string texto(const nlohmann::json& j, const char* chave, const std::string& padrao = {}) {
  const auto* v = campo(j, chave);
  return v ? comoTexto(*v) : padrao;
}

inline bool flag(const nlohmann::json& j, const char* chave) {
  const auto* v = campo(j, chave);
  return v && v->is_boolean() && v->get<bool>();
}

inline std::int64_t numero(const nlohmann::json& j, const char* chave, std::int64_t padrao = 0) {
  const auto* v = campo(j, chave);
  if (!v) return padrao;
  if (v->is_number_integer()) return v->get<std::int64_t>();
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(u);
  }
  if (v->is_number_float()) {
    const double d = std::trunc(v->get<double>());
    if (std::isnan(d)) return padrao;
    if (d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
  }
  return padrao;
}

inline const nlohmann::json& objeto(const nlohmann::json& j, const char* chave) {
  static const nlohmann::json vazio = nlohmann::json::object();
  const auto* v = campo(j, chave);
  return v && v->is_object() ? *v : vazio;
}

// A list's elements as texts; non-text elements in their text form.
inline std::vector<std::string> textos(const nlohmann::json& j, const char* chave) {
  std::vector<std::string> r;
  const auto* v = campo(j, chave);
  if (!v || !v->is_array()) return r;
  for (const auto& e : *v)
    if (!e.is_null()) r.push_back(comoTexto(e));
  return r;
}

} // namespace zerezi::leitura_registros
