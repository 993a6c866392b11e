#include "core/markdown/tabela_markdown.hpp"

#include <algorithm>

#include "base/texto.hpp"

namespace zerezi::markdown {

std::size_t colunasDaTabela(const std::vector<LinhaDaTabela>& linhas) {
  std::size_t n = 0;
  for (const auto& l : linhas) n = std::max(n, l.celulas.size());
  return n;
}

std::vector<double> partesDasColunas(const std::vector<LinhaDaTabela>& linhas) {
  std::vector<double> partes(colunasDaTabela(linhas), 1.0);
  for (std::size_t c = 0; c < partes.size(); ++c) {
    std::size_t maior = 0;
    for (const auto& l : linhas)
      if (c < l.celulas.size()) maior = std::max(maior, base::comprimentoUtf16(base::aparar(l.celulas[c].texto)));
    partes[c] = std::clamp(double(maior) / 18.0, 1.0, 3.5);
  }
  return partes;
}

std::string textoTabuladoDaTabela(const std::vector<LinhaDaTabela>& linhas) {
  std::string saida;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    if (i) saida += '\n';
    for (std::size_t c = 0; c < linhas[i].celulas.size(); ++c) {
      if (c) saida += '\t';
      bool emCorrida = false;
      for (char ch : base::aparar(linhas[i].celulas[c].texto)) {
        if (ch == '\t' || ch == '\r' || ch == '\n') {
          if (!emCorrida) saida += ' ';
          emCorrida = true;
        } else {
          saida += ch;
          emCorrida = false;
        }
      }
    }
  }
  return saida;
}

} // namespace zerezi::markdown
