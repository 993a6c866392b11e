#pragma once
// The lines of a unified diff as the coloured diff view shows them, and the
// two figures of a "+12 -3" change count.
#include <string>
#include <string_view>
#include <vector>

namespace zerezi::cartoes {

enum class TipoDaLinhaDoDiff { adicionada, removida, neutra };

struct LinhaDoDiff {
  std::string_view texto; // into the diff given
  TipoDaLinhaDoDiff tipo = TipoDaLinhaDoDiff::neutra;
};

// Split on LF, every piece a line (the empty ones too), each classified by
// its first character only: "+" added, "-" removed, anything else neutral.
std::vector<LinhaDoDiff> linhasDoDiff(std::string_view diff);

struct FigurasDaDiferenca {
  std::string mais;  // the first word starting with "+", or empty
  std::string menos; // the first word starting with "-", or empty
};
// Words are split on single spaces.
FigurasDaDiferenca figurasDaDiferenca(std::string_view texto);

} // namespace zerezi::cartoes
