#pragma once
// The question put before a companion routine first runs on this computer:
// its title, its instruction and where it runs, refused unless the person
// says yes.
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct PedidoDeAprovacaoDaRotina;

// The dialog, not yet shown; null without a main window to put it over.
GtkWidget* dialogoDeAprovacaoDaRotina(const PedidoDeAprovacaoDaRotina& pedido);
// True only for "Aprovar rotina"; Escape, closing or no window is a no.
base::Tarefa<bool> perguntarAprovacaoDaRotina(PedidoDeAprovacaoDaRotina pedido);

} // namespace zerezi
