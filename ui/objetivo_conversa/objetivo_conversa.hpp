#pragma once
// The mission's goal where the person works: the chip above the compose box
// and the card in the tasks panel; and the notice shown after a resource
// profile was applied to running work.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Hidden while the conversation has no mission to show.
GtkWidget* objetivoDaConversa(std::string conversaId);
GtkWidget* cartaoDaTarefaLonga(std::string conversaId);

// ---- long-missions page block: the notice after a profile was applied ----
// Up to two lines: tasks kept at a reduced priority, tasks left paused.
GtkWidget* avisoPrioridadeParcial(bool prioridadeParcial, int pausadas);

} // namespace zerezi
