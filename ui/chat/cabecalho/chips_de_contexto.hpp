#pragma once
// The work strip of a chat: in which context the conversation works, the
// stage of its task, its project and place, its connectors.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// The chat page's strip, for the open conversation.
GtkWidget* ChipsDeContexto(AppState& estado);
// The compact strip of one conversation's compact chat panel.
GtkWidget* FaixaDoPainel(AppState& estado, std::string conversaId);

} // namespace zerezi
