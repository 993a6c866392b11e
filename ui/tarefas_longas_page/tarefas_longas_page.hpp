#pragma once
// The long-missions page: configuration (from the settings) or follow-up
// (from the chat's rail and its own button).
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// `embutida`: inside the settings' content pane, under a plain heading.
GtkWidget* tarefasLongasPage(AppState& estado, bool acompanhar, bool embutida = false);
// Registers the page under the settings id "tarefas-longas" (configuration).
void instalarPaginaDeTarefasLongas();

} // namespace zerezi
