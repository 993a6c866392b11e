#pragma once
// The photos of one message: one alone at its own size, more in a grid.
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The grid of `n` photos: 300 px wide, two columns of square cells 3 px
// apart; `colunas` 0 when there is no grid (none or one photo).
struct FormaDaGrade {
  int colunas = 0;
  int linhas = 0;
  int lado = 0; // a cell's side
};
FormaDaGrade formaDaGrade(int n);

// Nothing (nullptr) for no photo; the photo itself for one;
// "conversa-grade-de-fotos" for more, each cell clipped to radius 6.
GtkWidget* GradeDeFotosDaConversa(const std::vector<GtkWidget*>& fotos);

} // namespace zerezi
