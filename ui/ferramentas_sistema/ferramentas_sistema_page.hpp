#pragma once
// "Ferramentas do sistema": which of the programs the AI relies on on this
// computer are installed, with their version line, and how to get the
// missing ones.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* FerramentasSistemaPage(AppState& estado, bool embutida);
// Registers the page under "ferramentas-sistema".
void instalarPaginaDeFerramentasDoSistema();

// How a missing program is installed here: the Linux command, or the
// download page when there is none.
std::string comoInstalarFerramenta(const std::string& comando);

// A shell command to run by hand, shown with a copy button.
GtkWidget* PassoManual(const std::string& comando);

} // namespace zerezi
