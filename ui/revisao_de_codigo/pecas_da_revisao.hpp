#pragma once
// The pure parts of the code-review dialog: its width for a window, file
// names, the filter, sizes, the paging of a hunk and one drawn diff line.
#include <cstddef>
#include <string>
#include <vector>

#include "core/diferencas/diff_de_linhas.hpp"

namespace zerezi {
struct ArquivoDoCheckpoint;
class AcaoDaIa;
} // namespace zerezi

namespace zerezi::revisao {

inline constexpr int kLarguraMinima = 720;
inline constexpr int kLarguraMaxima = 1320;
inline constexpr std::size_t kLinhasPorPagina = 120;

// Below 720 the dialog takes the whole width and shows a drop-down instead
// of the file list.
struct Largura {
  int largura = 0;
  bool estreita = false;
};
Largura larguraPara(int larguraDaJanela);

// The last non-empty segment of a path split on "/" and "\", else the path.
std::string baseDe(const std::string& caminho);
// The path without its base ("lib/a.txt" gives "lib/"); the whole path when
// it is its own base.
std::string pastaDe(const std::string& caminho);
// The path holds the trimmed filter, case aside; a blank filter holds all.
bool passaNoFiltro(const std::string& caminho, const std::string& filtro);

// "1023 B", "1.0 KB", "1.0 MB".
std::string textoDeBytes(std::size_t n);

// Pages of a hunk of `linhas` lines, 1..9999.
std::size_t paginasDe(std::size_t linhas);

// Old and new numbers right-aligned in 4 (blanks when absent), the mark and
// the text, blanks between.
std::string linhaVisual(const LinhaDoDiff& l);
struct CoresDaLinha {
  const char* frente = nullptr; // none: the theme's secondary colour
  const char* fundo = nullptr;  // "#RRGGBBAA"
};
CoresDaLinha coresDe(TipoLinhaDoDiff tipo, bool escuro);
// The code background of a hunk.
const char* fundoDoCodigo(bool escuro);

// The review's evidence as a Markdown comment for the pull request, every
// item on one line with its secrets masked, at most 9,500 characters.
std::string evidenciasMarkdown(const std::vector<AcaoDaIa>& acoes, const std::vector<ArquivoDoCheckpoint>& arquivos,
                               const std::string& etapa, const std::vector<std::string>& evidencias,
                               const std::vector<std::string>& pendencias);

} // namespace zerezi::revisao
