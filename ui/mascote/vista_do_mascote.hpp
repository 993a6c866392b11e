#pragma once
// The mascot process's window, as the host made it: the window steps of its
// start-up, the primary display's visible area, and moving it.
#include <functional>
#include <string>

#include "dazudirs/mascote_desktop.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Undecorated, transparent, above the others, out of the taskbar and the
// pager, 168 × 280 and no other size. `passo` is told each step's name.
// Raises std::runtime_error when the view is not in a window.
void prepararJanelaDoMascote(GtkWidget* vista, const std::function<void(const std::string&)>& passo);
// The primary display's work area (its whole area when none is known).
mascote_desktop::Area areaVisivelDoMascote(GtkWidget* vista);
void moverJanelaDoMascote(GtkWidget* vista, double x, double y);

} // namespace zerezi
