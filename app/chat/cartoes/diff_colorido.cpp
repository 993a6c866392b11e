#include "app/chat/cartoes/diff_colorido.hpp"

namespace zerezi::cartoes {

std::vector<LinhaDoDiff> linhasDoDiff(std::string_view diff) {
  std::vector<LinhaDoDiff> r;
  std::size_t inicio = 0;
  while (true) {
    const std::size_t fim = diff.find('\n', inicio);
    const std::string_view linha = diff.substr(inicio, fim == diff.npos ? diff.npos : fim - inicio);
    TipoDaLinhaDoDiff tipo = TipoDaLinhaDoDiff::neutra;
    if (!linha.empty() && linha.front() == '+') tipo = TipoDaLinhaDoDiff::adicionada;
    else if (!linha.empty() && linha.front() == '-') tipo = TipoDaLinhaDoDiff::removida;
    r.push_back({linha, tipo});
    if (fim == diff.npos) break;
    inicio = fim + 1;
  }
  return r;
}

FigurasDaDiferenca figurasDaDiferenca(std::string_view texto) {
  FigurasDaDiferenca f;
  std::size_t inicio = 0;
  while (inicio <= texto.size()) {
    std::size_t fim = texto.find(' ', inicio);
    if (fim == texto.npos) fim = texto.size();
    const std::string_view palavra = texto.substr(inicio, fim - inicio);
    if (!palavra.empty() && palavra.front() == '+' && f.mais.empty()) f.mais = palavra;
    else if (!palavra.empty() && palavra.front() == '-' && f.menos.empty()) f.menos = palavra;
    inicio = fim + 1;
  }
  return f;
}

} // namespace zerezi::cartoes
