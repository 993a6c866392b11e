#pragma once
// The local-AI page: the on/off switch and the engine's state, the models on
// this computer, the computer profile, the measured speed and the cloud
// fallback. Everything it shows is read from the local AI at each change.
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class IaLocal;

// `ia` is the process's local AI unless a test hands its own; it must
// outlive the page. The page starts the local AI (once per process) when shown.
GtkWidget* IaLocalPage(AppState& estado, bool embutida = false, IaLocal* ia = nullptr);
// Registers the page as "ia-local" for the settings and the rail.
void instalarPaginaDeIaLocal();

} // namespace zerezi
