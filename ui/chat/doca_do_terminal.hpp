#pragma once
// The chat page's terminal dock: the open conversation's terminal below the
// messages while the workbench's dock is open (a coding conversation), so
// the person sees the commands the AI runs.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// A vertical split ("doca-do-chat") of `acima` over the dock ("doca-do-terminal"),
// following the workbench layout and the open conversation.
GtkWidget* DocaDoTerminal(AppState& estado, GtkWidget* acima);

} // namespace zerezi
