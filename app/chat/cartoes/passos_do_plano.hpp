#pragma once
// The step checklist the AI keeps with its plan tool, read from the last
// successful call of a message.
#include <optional>
#include <string>
#include <vector>

namespace zerezi {

class AcaoDaIa;

namespace cartoes {

struct PassoDoPlano {
  std::string texto;
  std::string estado; // "feito", "fazendo" or "pendente"
  friend bool operator==(const PassoDoPlano&, const PassoDoPlano&) = default;
};

// None when no successful checklist has a step line ("[x]", "[>]", "[ ]").
std::optional<std::vector<PassoDoPlano>> doUltimoPlano(const std::vector<AcaoDaIa>& acoes);
// "2/5": the steps done over all.
std::string contagemDoPlano(const std::vector<PassoDoPlano>& passos);

} // namespace cartoes
} // namespace zerezi
