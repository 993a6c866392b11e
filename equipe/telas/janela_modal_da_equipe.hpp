#pragma once
// A small modal window over a screen's window for the team's room screens:
// Escape closes it, and `aoFechar` runs once when it goes.
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

GtkWidget* janelaModalDaEquipe(GtkWidget* contexto, const std::string& nome, std::function<void()> aoFechar);

} // namespace zerezi
