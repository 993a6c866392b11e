#pragma once
// One section of the service's operations panel, titled `titulo`.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* PainelAdminPage(AppState& estado, const std::string& secao, const std::string& titulo);

} // namespace zerezi
