#pragma once
// The usage report by mode, device, country and city.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* RelatorioUsoPage(AppState& estado);

} // namespace zerezi
