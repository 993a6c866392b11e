#include "core/ferramentas/redator_de_segredos.hpp"

#include <vector>

#include "base/regex.hpp"

namespace zerezi {
namespace {

struct Regra {
  base::Regex padrao;
  std::string substituicao;
};

const std::vector<Regra>& regras() {
  static const std::vector<Regra> r = [] {
    std::vector<Regra> v;
    const std::string m = RedatorDeSegredos::kMarcador;
    v.push_back({base::Regex("-----BEGIN [A-Z0-9 ]*PRIVATE KEY-----[^]*?-----END [A-Z0-9 ]*PRIVATE KEY-----"), m});
    v.push_back({base::Regex("\\b(Bearer)\\s+[A-Za-z0-9._~+/=-]{8,}", {.ignorarCaixa = true}), "$1 " + m});
    v.push_back({base::Regex("\\beyJ[A-Za-z0-9_-]{5,}\\.eyJ[A-Za-z0-9_-]{5,}\\.[A-Za-z0-9_-]{5,}"), m});
    v.push_back({base::Regex("\\b(?:sk-(?:ant-|proj-)?[A-Za-z0-9_-]{16,}|gh[pousr]_[A-Za-z0-9]{20,}|"
                             "github_pat_[A-Za-z0-9_]{20,}|xox[abprs]-[A-Za-z0-9-]{10,}|AKIA[0-9A-Z]{16}|"
                             "AIza[0-9A-Za-z_-]{30,}|glpat-[A-Za-z0-9_-]{20,})"),
                 m});
    // name = value, name: "value"; the name is kept so the text still reads.
    v.push_back({base::Regex("\\b([A-Za-z0-9_.-]*(?:password|passwd|senha|secret|segredo|token|api[_-]?key|"
                             "access[_-]?key|private[_-]?key)[A-Za-z0-9_.-]*[\"']?\\s*[:=]\\s*)"
                             "([\"']?)[^\\s\"',;]{4,}\\2",
                             {.ignorarCaixa = true}),
                 "$1$2" + m + "$2"});
    return v;
  }();
  return r;
}

} // namespace

std::string RedatorDeSegredos::redigir(std::string_view texto) {
  std::string r(texto);
  if (r.empty()) return r;
  for (const auto& regra : regras()) r = regra.padrao.substituir(r, regra.substituicao);
  return r;
}

} // namespace zerezi
