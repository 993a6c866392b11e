#pragma once
// The compact panel's task list: the background tasks of one conversation
// with their state, and its agent team's fronts, kept current while shown.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The widget ("tarefas-do-painel") stops listening when destroyed.
GtkWidget* TarefasDoPainel(std::string conversaId);

} // namespace zerezi
