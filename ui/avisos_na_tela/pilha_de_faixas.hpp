#pragma once
// The view of the top notices inside an overlay: one strip per listed
// notice, newest on top, each with its own deadline timer.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class FaixasDoTopo;
struct FaixaDoAviso;

// The stack for the manager's list; tells the manager when it goes.
GtkWidget* PilhaDeFaixas(FaixasDoTopo& dono, int geracao);
// The strip drawn in `pilha` for `aviso`, or nullptr.
GtkWidget* faixaNaPilha(GtkWidget* pilha, const FaixaDoAviso* aviso);

// The stack's distance from the overlay's top for a window that wide.
int topoDaPilha(int larguraDaJanela);

} // namespace zerezi
