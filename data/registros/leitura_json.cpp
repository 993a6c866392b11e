#include "data/registros/leitura_json_private.hpp"

#include <cmath>
#include <limits>

#include "base/json_campos.hpp"
#include "data/registros/linha.hpp"

namespace zerezi::leitura {

const Json* valorDe(const Json& objeto, std::string_view chave) { return base::campo::membro(objeto, chave); }

std::string formaDeTexto(const Json& valor) { return base::campo::comoTexto(valor); }

std::optional<std::string> formaDeTexto(const Json& objeto, std::string_view chave) {
  const Json* v = valorDe(objeto, chave);
  if (!v) return std::nullopt;
  return formaDeTexto(*v);
}

std::string forma(const Json& objeto, std::string_view chave, std::string_view padrao) {
  auto v = formaDeTexto(objeto, chave);
  return v ? *v : std::string(padrao);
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
  if (auto n = base::campo::comoInteiro(*v)) return n;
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

bool verdadeiro(const Json& objeto, std::string_view chave) { return base::campo::booleano(objeto, chave, false); }

std::string codificar(const Json& valor) {
  return valor.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Json> decodificar(std::string_view texto) {
  Json j = Json::parse(texto, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

} // namespace zerezi::leitura
