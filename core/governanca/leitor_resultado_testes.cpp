#include "core/governanca/leitor_resultado_testes.hpp"

#include <string>

#include "base/regex.hpp"

namespace zerezi {
namespace {

int contagemDeTestesAntesDe(const base::Regex& r, std::string_view texto) {
  const auto m = r.buscar(texto);
  if (!m || m->grupo(1)->texto.size() > 9) return 0;
  return std::stoi(m->grupo(1)->texto);
}

} // namespace

ResumoTestes LeitorResultadoTestes::analisar(std::string_view texto) {
  static const base::Regex kPassaram(R"((\d+)\s*(?:passed|passing|aprovados|aprovado))", {.ignorarCaixa = true});
  static const base::Regex kFalharam(R"((\d+)\s*(?:failed|failing|falharam))", {.ignorarCaixa = true});
  static const base::Regex kIgnorados(R"((\d+)\s*(?:skipped|ignored|ignorados|ignorado))", {.ignorarCaixa = true});
  static const base::Regex kPar(R"(\+(\d+)\s*-(\d+))");
  std::string semVirgulas(texto);
  std::erase(semVirgulas, ',');
  ResumoTestes r;
  r.passaram = contagemDeTestesAntesDe(kPassaram, semVirgulas);
  r.falharam = contagemDeTestesAntesDe(kFalharam, semVirgulas);
  r.ignorados = contagemDeTestesAntesDe(kIgnorados, semVirgulas);
  const auto pares = kPar.todas(semVirgulas);
  if (!pares.empty()) {
    const auto& ultimo = pares.back();
    if (ultimo.grupo(1)->texto.size() <= 9 && ultimo.grupo(2)->texto.size() <= 9) {
      r.passaram = std::stoi(ultimo.grupo(1)->texto);
      r.falharam = std::stoi(ultimo.grupo(2)->texto);
    }
  }
  r.sucesso = r.passaram > 0 && r.falharam < 1;
  return r;
}

} // namespace zerezi
