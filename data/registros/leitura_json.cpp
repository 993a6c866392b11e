#include "data/registros/leitura_json_private.hpp"

#include <cmath>
#include <limits>

#include "data/registros/linha.hpp"

namespace zerezi::leitura {

const Json* valorDe(const Json& objeto, std::string_view chave) {
  if (!objeto.is_object()) return nullptr;
  auto it = objeto.find(chave);
  if (it == objeto.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string formaDeTexto(const Json& valor) {
  if (valor.is_string()) return valor.get<std::string>();
  if (valor.is_boolean()) return valor.get<bool>() ? "true" : "false";
  if (valor.is_null()) return {};
  return codificar(valor);
}

std::optional<std::string> formaDeTexto(const Json& objeto, std::string_view chave) {
  const Json* v = valorDe(objeto, chave);
  if (!v) return std::nullopt;
  return formaDeTexto(*v);
}

std::optional<std::int64_t> inteiroDeReal(double valor) {
  if (std::isnan(valor)) return std::nullopt;
  // 2^63 is exact in a double; anything at or beyond it saturates.
  constexpr double limite = 9223372036854775808.0;
  if (valor >= limite) return std::numeric_limits<std::int64_t>::max();
  if (valor < -limite) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::trunc(valor));
}

namespace {
[[noreturn]] void tipoErrado(std::string_view chave, std::string_view esperado) {
  throw ErroDeRegistro("valor de tipo errado em '" + std::string(chave) + "' (esperado " +
                       std::string(esperado) + ")");
}
} // namespace

std::optional<std::int64_t> numeroInteiro(const Json& objeto, std::string_view chave) {
  const Json* v = valorDe(objeto, chave);
  if (!v) return std::nullopt;
  if (v->is_number_unsigned()) {
    auto u = v->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(u);
  }
  if (v->is_number_integer()) return v->get<std::int64_t>();
  if (v->is_number_float()) {
    auto n = inteiroDeReal(v->get<double>());
    if (!n) tipoErrado(chave, "número");
    return n;
  }
  tipoErrado(chave, "número");
}

std::optional<double> numeroReal(const Json& objeto, std::string_view chave) {
  const Json* v = valorDe(objeto, chave);
  if (!v) return std::nullopt;
  if (!v->is_number()) tipoErrado(chave, "número");
  return v->get<double>();
}

std::optional<std::string> texto(const Json& objeto, std::string_view chave) {
  const Json* v = valorDe(objeto, chave);
  if (!v) return std::nullopt;
  if (!v->is_string()) tipoErrado(chave, "texto");
  return v->get<std::string>();
}

std::optional<bool> booleano(const Json& objeto, std::string_view chave) {
  const Json* v = valorDe(objeto, chave);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) tipoErrado(chave, "booleano");
  return v->get<bool>();
}

bool verdadeiro(const Json& objeto, std::string_view chave) {
  const Json* v = valorDe(objeto, chave);
  return v && v->is_boolean() && v->get<bool>();
}

std::string codificar(const Json& valor) {
  return valor.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Json> decodificar(std::string_view texto) {
  Json j = Json::parse(texto, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

} // namespace zerezi::leitura
