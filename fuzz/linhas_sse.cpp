// The line splitter under every streamed body. The first byte sets where the
// rest is cut into chunks, as the network would; the lines must be the same
// as those of the body fed whole, and each valid UTF-8
// (a NUL byte is kept as it is).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/texto.hpp"
#include "rede/transporte_http.hpp"

namespace {

std::vector<std::string> linhasEmPedacos(std::string_view corpo, std::size_t passo) {
  zerezi::transporte::DivisorDeLinhas divisor;
  std::vector<std::string> linhas;
  for (std::size_t i = 0; i < corpo.size(); i += passo) divisor.alimentar(corpo.substr(i, passo), linhas);
  divisor.terminar(linhas);
  return linhas;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t n) {
  if (n == 0) return 0;
  const std::string_view corpo(reinterpret_cast<const char*>(dados) + 1, n - 1);
  const std::size_t passo = dados[0] % 17 + 1;
  const auto inteiras = linhasEmPedacos(corpo, corpo.size() + 1);
  if (linhasEmPedacos(corpo, passo) != inteiras) std::abort();
  for (const auto& l : inteiras) {
    if (base::utf8Leniente(l) != l) std::abort();
    if (l.find_first_of("\r\n") != std::string::npos) std::abort();
  }
  return 0;
}
