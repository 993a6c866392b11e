#pragma once
// Page bodies: content centred, never wider than a maximum.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Wraps `filho`; takes the whole width it is given and lays `filho` out in
// the middle, at most `larguraMaxima` wide.
GtkWidget* Miolo(GtkWidget* filho, int larguraMaxima);

inline constexpr int kLarguraDaConversaEmCaixa = 980;

// The conversation column: with `modo` "full" the whole width less 12 px on
// the left and 22 on the right ("conversa-largura-total"); else at most 980
// wide, centred ("conversa-em-caixa").
GtkWidget* MioloDaConversa(GtkWidget* coluna, const std::string& modo);

} // namespace zerezi
