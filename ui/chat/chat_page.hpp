#pragma once
// The chat page. The main form has the conversation sidebar beside the chat
// area; the floating form (a floating chat window) is the chat area alone.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

enum class FormaDoChat { principal, flutuante };

// A floating page that follows `estado`, which must outlive it.
GtkWidget* ChatPage(AppState& estado, FormaDoChat forma = FormaDoChat::principal);

} // namespace zerezi
