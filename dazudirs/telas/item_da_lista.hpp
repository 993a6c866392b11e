#pragma once
// The companions' rows under "Novo chat" in the conversation sidebar.
#include <exception>
#include <functional>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// The section: empty while signed out or with the list preference off; the
// first three companions, or a row that creates the first one. It follows
// the engine. `aoEscolher` runs before a row opens its companion (the
// sidebar closes its drawer there).
GtkWidget* ItensDasDazudirs(AppState& estado, std::function<void()> aoEscolher = {});

namespace item_da_lista {
// The engine's text for a failed change, in a passing notice near `contexto`.
void erroDaDazudir(GtkWidget* contexto, std::exception_ptr erro);
} // namespace item_da_lista

} // namespace zerezi
