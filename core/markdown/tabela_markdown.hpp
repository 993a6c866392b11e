#pragma once
// Tables of an answer: the column shares of the layout and the
// tab-separated text they are viewed as.
#include <string>
#include <vector>

#include "core/markdown/documento_markdown.hpp"

namespace zerezi::markdown {

// The largest number of cells in a row.
std::size_t colunasDaTabela(const std::vector<LinhaDaTabela>& linhas);

// One flexible share per column: its longest trimmed cell in UTF-16 units
// over 18, clamped to 1..3.5.
std::vector<double> partesDasColunas(const std::vector<LinhaDaTabela>& linhas);

// Cells trimmed, each run of tabs and line breaks one space, joined by tabs;
// rows joined by line feeds, short rows not filled, no final line feed.
std::string textoTabuladoDaTabela(const std::vector<LinhaDaTabela>& linhas);

} // namespace zerezi::markdown
