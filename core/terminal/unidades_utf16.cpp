#include "core/terminal/unidades_utf16.hpp"

namespace zerezi::terminal_utf16 {

std::size_t unidades(std::string_view texto) {
  std::size_t n = 0;
  for (unsigned char c : texto) {
    if (continuacao(c)) continue;
    n += unidadesDoInicio(c);
  }
  return n;
}

std::size_t bytesDoPrefixo(std::string_view texto, std::size_t n) {
  std::size_t i = 0;
  std::size_t contadas = 0;
  while (i < texto.size()) {
    const auto c = static_cast<unsigned char>(texto[i]);
    const std::size_t u = unidadesDoInicio(c);
    if (contadas + u > n) break;
    contadas += u;
    std::size_t proximo = i + bytesDoInicio(c);
    i = proximo > texto.size() ? texto.size() : proximo;
  }
  return i;
}

std::size_t inicioDoSufixo(std::string_view texto, std::size_t n) {
  std::size_t i = texto.size();
  std::size_t contadas = 0;
  while (i > 0) {
    std::size_t j = i - 1;
    while (j > 0 && continuacao(static_cast<unsigned char>(texto[j]))) --j;
    const std::size_t u = unidadesDoInicio(static_cast<unsigned char>(texto[j]));
    if (contadas + u > n) break;
    contadas += u;
    i = j;
  }
  return i;
}

} // namespace zerezi::terminal_utf16
