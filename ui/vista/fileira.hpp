#pragma once
// A short list of controls side by side when the window is wide and one
// under the other when it is narrow: the columns come from the window's
// width (tela::colunas) and follow it as the window is resized.
#include <cstddef>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

inline constexpr int kEspacoDaFileira = 12;

// Where the control at an index goes: consecutive groups of `colunas`,
// each group one row.
struct CelulaDaFileira {
  int coluna = 0;
  int linha = 0;
};
std::vector<CelulaDaFileira> celulasDaFileira(std::size_t filhos, int colunas);

// Named "fileira". Cells are of equal width, `espaco` apart in both
// directions; a short last row leaves its missing cells empty, so its
// controls keep one column's width. Every cell takes the height of the
// tallest control of its row. No controls: an empty column.
GtkWidget* Fileira(const std::vector<GtkWidget*>& filhos, int espaco = kEspacoDaFileira);

// The width the row follows: the window's that `widget` stands in; for a
// dialog or panel, that of the window it belongs to. 0 outside any window.
int larguraDaJanelaDe(GtkWidget* widget);
// The columns the row lays out now.
int colunasDaFileira(GtkWidget* fileira);

} // namespace zerezi
