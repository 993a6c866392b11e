#pragma once
// How the open conversation's context reaches the model: the active model,
// its window, from when the automatic summary starts and the live estimate;
// and "Resumir agora".
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// Named "contexto_page"; follows the state while shown. `estado` must
// outlive it.
GtkWidget* ContextoPage(AppState& estado);

} // namespace zerezi
