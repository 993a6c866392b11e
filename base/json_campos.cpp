#include "base/json_campos.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"

namespace base::campo {
namespace {

// Whether no list or object of the text opens deeper than `teto`, counted
// outside strings; the parse judges the rest.
bool aninhadoAte(std::string_view texto, int teto) {
  int nivel = 0;
  bool emTexto = false;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (emTexto) {
      if (c == '\\') ++i;
      else if (c == '"') emTexto = false;
    } else if (c == '"') {
      emTexto = true;
    } else if (c == '[' || c == '{') {
      if (++nivel > teto) return false;
    } else if (c == ']' || c == '}') {
      --nivel;
    }
  }
  return true;
}

} // namespace

template <typename J>
J deFora(std::string_view texto, int profundidade) {
  if (!aninhadoAte(texto, profundidade)) return J(J::value_t::discarded);
  return J::parse(texto, nullptr, false);
}

template <typename J>
const J* membro(const J& objeto, std::string_view chave) {
  if (!objeto.is_object()) return nullptr;
  auto it = objeto.find(chave);
  if (it == objeto.end() || it->is_null()) return nullptr;
  return &*it;
}

template <typename J>
std::string texto(const J& objeto, std::string_view chave, std::string_view padrao) {
  const J* v = membro(objeto, chave);
  if (!v || !v->is_string()) return std::string(padrao);
  return v->template get<std::string>();
}

template <typename J>
std::string comoTexto(const J& valor) {
  if (valor.is_null()) return {};
  if (valor.is_string()) return valor.template get<std::string>();
  return valor.dump(-1, ' ', false, J::error_handler_t::replace);
}

template <typename J>
std::string formaDeTexto(const J& objeto, std::string_view chave, std::string_view padrao) {
  const J* v = membro(objeto, chave);
  return v ? comoTexto(*v) : std::string(padrao);
}

template <typename J>
std::vector<std::string> textos(const J& objeto, std::string_view chave) {
  std::vector<std::string> r;
  const J* v = membro(objeto, chave);
  if (!v || !v->is_array()) return r;
  for (const auto& e : *v) r.push_back(comoTexto(e));
  return r;
}

template <typename J>
std::optional<std::int64_t> comoInteiro(const J& valor) {
  constexpr auto kMaior = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMenor = std::numeric_limits<std::int64_t>::min();
  if (valor.is_number_unsigned()) {
    const auto u = valor.template get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(kMaior) ? kMaior : static_cast<std::int64_t>(u);
  }
  if (valor.is_number_integer()) return valor.template get<std::int64_t>();
  if (!valor.is_number_float()) return std::nullopt;
  // 2^63 is exact in a double; a cast beyond the range would be undefined.
  const double d = std::trunc(valor.template get<double>());
  if (std::isnan(d)) return std::nullopt;
  if (d >= 9223372036854775808.0) return kMaior;
  if (d < -9223372036854775808.0) return kMenor;
  return static_cast<std::int64_t>(d);
}

template <typename J>
std::optional<std::int64_t> inteiro(const J& objeto, std::string_view chave) {
  const J* v = membro(objeto, chave);
  return v ? comoInteiro(*v) : std::nullopt;
}

template <typename J>
std::optional<std::int64_t> inteiroOuTexto(const J& objeto, std::string_view chave) {
  const J* v = membro(objeto, chave);
  if (!v) return std::nullopt;
  if (!v->is_string()) return comoInteiro(*v);
  try {
    return std::stoll(aparar(v->template get_ref<const std::string&>()));
  } catch (const std::logic_error&) {
    return std::nullopt; // not a number, or out of range
  }
}

template <typename J>
std::optional<double> numero(const J& objeto, std::string_view chave) {
  const J* v = membro(objeto, chave);
  if (!v || !v->is_number()) return std::nullopt;
  return v->template get<double>();
}

template <typename J>
bool booleano(const J& objeto, std::string_view chave, bool padrao) {
  const J* v = membro(objeto, chave);
  return v && v->is_boolean() ? v->template get<bool>() : padrao;
}

#define ZEREZI_CAMPOS_PARA(J)                                                                       \
  template J deFora(std::string_view, int);                                                         \
  template const J* membro(const J&, std::string_view);                                             \
  template std::string texto(const J&, std::string_view, std::string_view);                         \
  template std::string formaDeTexto(const J&, std::string_view, std::string_view);                  \
  template std::string comoTexto(const J&);                                                         \
  template std::vector<std::string> textos(const J&, std::string_view);                             \
  template std::optional<std::int64_t> comoInteiro(const J&);                                       \
  template std::optional<std::int64_t> inteiro(const J&, std::string_view);                         \
  template std::optional<std::int64_t> inteiroOuTexto(const J&, std::string_view);                  \
  template std::optional<double> numero(const J&, std::string_view);                                \
  template bool booleano(const J&, std::string_view, bool);

ZEREZI_CAMPOS_PARA(nlohmann::json)
ZEREZI_CAMPOS_PARA(nlohmann::ordered_json)

#undef ZEREZI_CAMPOS_PARA

} // namespace base::campo
