#pragma once
// The recovery address of the account: set with a mailed code, confirmed,
// changed and removed.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

GtkWidget* RecuperacaoPage(AppState& estado, bool embutida = false);

} // namespace zerezi
