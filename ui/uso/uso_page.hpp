#pragma once
// The usage page the tray opens: today's remaining usage of the account.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

class UsoPage {
public:
  // A new floating page (widget name "uso_page") that follows the state.
  static GtkWidget* criar(AppState& estado);
};

} // namespace zerezi
