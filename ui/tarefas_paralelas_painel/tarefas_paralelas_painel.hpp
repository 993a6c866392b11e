#pragma once
// The parallel tasks of one conversation (or of the account, for an empty
// id): their rows with times and forecasts, their controls and the form
// that starts a new one.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

GtkWidget* TarefasParalelasPainel(std::string conversaId);

} // namespace zerezi
