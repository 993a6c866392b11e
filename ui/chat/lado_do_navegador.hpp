#pragma once
// The chat page's browser side: the open conversation's in-app browser
// beside the messages while the workbench's browser panel is open.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// A horizontal split ("lado-do-chat") of `aoLado` and the browser
// ("lado-do-navegador"), following the workbench layout and the open
// conversation.
GtkWidget* LadoDoNavegador(AppState& estado, GtkWidget* aoLado);

} // namespace zerezi
