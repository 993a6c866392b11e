#include "ui/chat/compositor/citacao.hpp"

namespace zerezi {

std::string citacaoDe(const std::string& texto) {
  std::string citacao;
  std::size_t inicio = 0;
  while (inicio <= texto.size()) {
    const std::size_t fim = texto.find('\n', inicio);
    citacao += "> " + texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio) + "\n";
    if (fim == std::string::npos) break;
    inicio = fim + 1;
  }
  return citacao;
}

} // namespace zerezi
