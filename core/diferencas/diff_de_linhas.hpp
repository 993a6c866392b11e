#pragma once
// The line diff of two texts: hunks with three lines of context, line
// numbers, totals and the lines that moved rather than changed. Pure.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zerezi {

enum class TipoLinhaDoDiff { contexto, adicionada, removida, movidaDe, movidaPara };

struct LinhaDoDiff {
  TipoLinhaDoDiff tipo = TipoLinhaDoDiff::contexto;
  std::string texto; // without its line break
  std::optional<int> numeroAntes;
  std::optional<int> numeroDepois;
};

struct HunkDoDiff {
  int id = 0;
  int inicioAntes = 0;  // old lines before the first change
  int inicioDepois = 0; // new lines before the first change
  // The changed region, equal lines between changes included, with their breaks.
  std::vector<std::string> linhasAntes;
  std::vector<std::string> linhasDepois;
  std::vector<LinhaDoDiff> linhas; // the region with up to 3 context lines each side

  std::string cabecalho() const;
};

class DiffProfissional {
public:
  static DiffProfissional criar(const std::string& antes, const std::string& depois);

  // At most 600 lines, then a line saying how many more the review holds.
  std::string serializar() const;

  // `atual` with one reviewed hunk undone; throws std::runtime_error when the
  // text no longer holds the hunk where it was reviewed.
  static std::string reverter(const std::string& atual, const HunkDoDiff& hunk);

  std::vector<HunkDoDiff> hunks;
  int adicionadas = 0;
  int removidas = 0;
  int movimentos = 0;
};

namespace ferramentas {
// The serialised diff a file tool puts into its result.
std::string montarDiff(const std::string& antes, const std::string& depois);

struct ContagemDeLinhas {
  int adicionadas = 0;
  int removidas = 0;
};
// Each new line matched once against an unmatched old line equal to it.
ContagemDeLinhas _contarLinhas(const std::string& antes, const std::string& depois);
} // namespace ferramentas

} // namespace zerezi
