#include "core/area_trabalho/cobertura_lcov.hpp"

#include <charconv>

#include "base/texto.hpp"

namespace zerezi {

namespace {

long inteiroDoLcov(std::string_view s) {
  const std::string t = base::aparar(s);
  long v = 0;
  const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
  return erro == std::errc() && fim == t.data() + t.size() ? v : 0;
}

} // namespace

std::vector<CoberturaArquivo> LeitorLcov::analisar(std::string_view texto) {
  std::vector<CoberturaArquivo> r;
  CoberturaArquivo atual;
  std::size_t i = 0;
  while (i < texto.size()) {
    std::size_t fim = texto.find_first_of("\r\n", i);
    if (fim == std::string_view::npos) fim = texto.size();
    const std::string_view linha = texto.substr(i, fim - i);
    if (linha.starts_with("SF:")) atual.arquivo = base::aparar(linha.substr(3));
    else if (linha.starts_with("LF:")) atual.instrumentadas = inteiroDoLcov(linha.substr(3));
    else if (linha.starts_with("LH:")) atual.atingidas = inteiroDoLcov(linha.substr(3));
    else if (linha == "end_of_record" && !atual.arquivo.empty()) {
      r.push_back(std::move(atual));
      atual = {};
    }
    i = texto.find_first_not_of("\r\n", fim);
    if (i == std::string_view::npos) break;
  }
  return r;
}

namespace area_trabalho {

std::optional<double> coberturaTotal(const std::vector<CoberturaArquivo>& registros) {
  long long instrumentadas = 0, atingidas = 0;
  for (const auto& c : registros) {
    instrumentadas += c.instrumentadas;
    atingidas += c.atingidas;
  }
  if (instrumentadas <= 0) return std::nullopt;
  return atingidas * 100.0 / static_cast<double>(instrumentadas);
}

bool coberturaDaExecucao(std::int64_t modificadoEm, std::int64_t inicio, std::optional<std::int64_t> fim,
                         std::int64_t agora) {
  return modificadoEm >= inicio - 2000 && modificadoEm <= fim.value_or(agora) + 5000;
}

} // namespace area_trabalho
} // namespace zerezi
