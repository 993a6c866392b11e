#include "core/area_trabalho/problemas_do_editor.hpp"

#include <glib.h>

#include <algorithm>

namespace zerezi::area_trabalho {

namespace {

int ordemDaSeveridade(SeveridadeProblema s) { return static_cast<int>(s); }

} // namespace

std::vector<ProblemaCodigo> problemasFiltrados(const std::vector<ProblemaCodigo>& todos,
                                               std::optional<SeveridadeProblema> severidade) {
  std::vector<ProblemaCodigo> r;
  for (const auto& p : todos)
    if (!severidade || p.severidade == *severidade) r.push_back(p);
  std::stable_sort(r.begin(), r.end(), [](const ProblemaCodigo& a, const ProblemaCodigo& b) {
    return ordemDaSeveridade(a.severidade) < ordemDaSeveridade(b.severidade);
  });
  return r;
}

std::size_t deslocamentoDaPosicao(const std::string& texto, int linha, int coluna) {
  std::vector<std::string_view> linhas;
  std::size_t i = 0;
  while (true) {
    const auto fim = texto.find('\n', i);
    linhas.emplace_back(texto.data() + i, (fim == std::string::npos ? texto.size() : fim) - i);
    if (fim == std::string::npos) break;
    i = fim + 1;
  }
  const std::size_t l = static_cast<std::size_t>(std::clamp(linha, 1, static_cast<int>(linhas.size())) - 1);
  std::size_t deslocamento = 0;
  for (std::size_t k = 0; k < l; ++k)
    deslocamento += static_cast<std::size_t>(g_utf8_strlen(linhas[k].data(), static_cast<gssize>(linhas[k].size()))) + 1;
  const long tamanho = g_utf8_strlen(linhas[l].data(), static_cast<gssize>(linhas[l].size()));
  return deslocamento + static_cast<std::size_t>(std::clamp<long>(coluna - 1, 0, tamanho));
}

} // namespace zerezi::area_trabalho
