#include "base/numeros.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace base {

namespace {

std::string escrito(double valor, std::chars_format forma, int precisao) {
  // The widest finite double has 309 integer digits.
  std::string texto(static_cast<std::size_t>(330 + precisao), '\0');
  const auto r = std::to_chars(texto.data(), texto.data() + texto.size(), valor, forma, precisao);
  texto.resize(r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - texto.data()) : 0);
  return texto;
}

} // namespace

std::string decimalFixo(double valor, int casas) {
  return escrito(valor, std::chars_format::fixed, std::clamp(casas, 0, 100));
}

std::string decimalCurto(double valor, int digitos) {
  return escrito(valor, std::chars_format::general, std::clamp(digitos, 1, 100));
}

std::optional<double> lerDecimal(std::string_view texto) {
  double v = 0;
  const char* fim = texto.data() + texto.size();
  const auto [p, erro] = std::from_chars(texto.data(), fim, v);
  if (texto.empty() || erro != std::errc() || p != fim || !std::isfinite(v)) return std::nullopt;
  return v;
}

} // namespace base
