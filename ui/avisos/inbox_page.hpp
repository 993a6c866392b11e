#pragma once
// The person's notices from the account service ("Meus avisos"). Opening
// the page marks them read on the service and brings the unread count of
// the application state up to date.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// A floating page; it starts loading at once.
GtkWidget* InboxPage(AppState& estado);

} // namespace zerezi
