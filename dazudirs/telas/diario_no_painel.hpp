#pragma once
// The companion panel's logbook card content: the newest rounds of its
// missions on this computer, the rest folded away. It has no actions.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct CadernoDaDazudir;

// Reads the logbook of the account the panel was built for and fills itself.
GtkWidget* diarioNoPainel(std::string conta, std::string dazudirId);
// What the card shows for a logbook read (none: the read failed).
void mostrarDiario(GtkWidget* coluna, const CadernoDaDazudir* caderno);

} // namespace zerezi
