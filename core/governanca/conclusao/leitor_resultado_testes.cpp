#include "core/governanca/conclusao/leitor_resultado_testes.hpp"

#include <string>

#include "base/regex.hpp"
#include "base/texto.hpp"

namespace zerezi {
namespace {

int contagemDeTestesDoGrupo(const base::Correspondencia& m, std::size_t grupo) {
  const std::string& d = m.grupo(grupo)->texto;
  return d.size() > 9 ? 999999999 : std::stoi(d);
}

int contagemDeTestesAntesDe(const base::Regex& r, std::string_view texto) {
  const auto m = r.buscar(texto);
  return m ? contagemDeTestesDoGrupo(*m, 1) : 0;
}

} // namespace

ResumoTestes LeitorResultadoTestes::analisar(std::string_view saida, std::optional<int> codigoSaida) {
  static const base::Regex kPassaram(R"((\d+)\s+(?:passed|passing|aprovados?))", {.ignorarCaixa = true});
  static const base::Regex kFalharam(R"((\d+)\s+(?:failed|failing|falharam))", {.ignorarCaixa = true});
  static const base::Regex kPulados(R"((\d+)\s+(?:skipped|ignored|ignorados?))", {.ignorarCaixa = true});
  static const base::Regex kPar(R"(\+(\d+)\s+-([0-9]+))");
  std::string semVirgulas(saida);
  std::erase(semVirgulas, ',');
  ResumoTestes r;
  r.passaram = contagemDeTestesAntesDe(kPassaram, semVirgulas);
  r.falharam = contagemDeTestesAntesDe(kFalharam, semVirgulas);
  r.pulados = contagemDeTestesAntesDe(kPulados, semVirgulas);
  const auto pares = kPar.todas(semVirgulas);
  if (!pares.empty()) {
    r.passaram = contagemDeTestesDoGrupo(pares.back(), 1);
    r.falharam = contagemDeTestesDoGrupo(pares.back(), 2);
  }
  r.sucesso = codigoSaida == 0 &&
              (base::minusculasAscii(semVirgulas).find("all tests passed") != std::string::npos || r.falharam == 0);
  return r;
}

} // namespace zerezi
