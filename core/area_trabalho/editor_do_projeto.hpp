#pragma once
// The code editor's state that outlives one open file: where each file was
// scrolled, the minimap's bars and the rows of the unsaved-changes diff. No
// widgets here.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ferramentas/diff_de_linhas.hpp"

namespace zerezi::area_trabalho {

// "<conversation id>|<project identity>|<path>": the same file under another
// conversation or project starts at the top.
std::string chavePosicao(const std::string& conversaId, const std::string& identidadeDoProjeto,
                         const std::string& caminho);

struct PosicaoDoEditor {
  double vertical = 0;
  double horizontal = 0;
};

// Process-wide, in memory only, shared by every project panel.
struct PosicoesDoEditor {
  static void guardar(const std::string& chave, PosicaoDoEditor posicao);
  static std::optional<PosicaoDoEditor> ler(const std::string& chave);
};

// One bar per sampled line (every ceil(lines / 90)-th line from the first, at
// most 90): its length without trailing blanks × 1.15, within 5..54.
std::vector<double> barrasDoMinimapa(std::string_view texto);

// "  12    13  + texto": old and new numbers in 4 columns each (blank where the
// line has none), then the sign.
std::string linhaDoPainelDiff(const LinhaDoDiff& linha);

} // namespace zerezi::area_trabalho
