#pragma once
// The code editor's state that outlives one open file: where each file was
// scrolled, the minimap's bars and the rows of the unsaved-changes diff. No
// widgets here.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/diferencas/diff_de_linhas.hpp"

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

// Where the caret stands for the status bar. Lines end at line feeds only;
// the column and the length count UTF-16 code units, as the position text
// shows them.
struct PosicaoNoEditor {
  std::size_t linha = 1;   // line feeds before the caret + 1
  std::size_t coluna = 1;  // units since the last line feed before it + 1
  std::size_t linhas = 1;  // line feeds + 1
  std::size_t tamanho = 0; // the whole text
};
// `cursor` counts characters (code points), as the text buffer's offsets
// do; past the end it stands at the end.
PosicaoNoEditor posicaoNoEditor(std::string_view texto, std::size_t cursor);

// "  12    13  + texto": old and new numbers in 4 columns each (blank where the
// line has none), then the sign.
std::string linhaDoPainelDiff(const LinhaDoDiff& linha);

} // namespace zerezi::area_trabalho
