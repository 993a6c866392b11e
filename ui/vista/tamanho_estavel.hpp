#pragma once
// Holds a child (a terminal view) at a stable size while the space around it
// is still changing: the child takes a new size only 150 ms after the last
// change, so its program is not told of every frame of a window resize.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

inline constexpr int kEsperaDoTamanhoEstavelMs = 150;

// A floating container named "tamanho-estavel" around `filho`.
GtkWidget* TamanhoEstavel(GtkWidget* filho);

} // namespace zerezi
