#pragma once
// The long-missions page: configuration (from the settings) or follow-up
// (from the chat's rail and its own button).
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

GtkWidget* tarefasLongasPage(bool acompanhar);

} // namespace zerezi
