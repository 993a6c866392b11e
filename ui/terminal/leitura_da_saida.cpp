#include "ui/terminal/leitura_da_saida.hpp"

#include <algorithm>

#include "textos/idioma.hpp"

namespace zerezi {

std::pair<std::vector<ProblemaCodigo>, std::optional<ResumoTestes>> lerSaidaDoTerminal(std::string_view texto) {
  auto problemas = ProblemMatcherZerezi::analisar(texto);
  std::optional<ResumoTestes> resumo = LeitorResultadoTestes::analisar(texto);
  if (resumo->passaram < 1 && resumo->falharam < 1 && resumo->pulados < 1) resumo.reset();
  return {std::move(problemas), resumo};
}

std::string textoParaReler(const std::vector<std::string>& linhas) {
  const std::size_t n = std::min<std::size_t>(linhas.size(), kLinhasRelidas);
  std::string r;
  for (auto it = linhas.end() - static_cast<std::ptrdiff_t>(n); it != linhas.end(); ++it) {
    r += *it;
    r += '\n';
  }
  return r;
}

std::string linhaDosTestes(const ResumoTestes& r) {
  std::string s = std::string(t("Testes")) + ": " + std::to_string(r.passaram) + " " + t("passaram");
  if (r.falharam >= 1) s += " · " + std::to_string(r.falharam) + " " + t("falharam");
  if (r.pulados >= 1) s += " · " + std::to_string(r.pulados) + " " + t("ignorados");
  return s;
}

} // namespace zerezi
