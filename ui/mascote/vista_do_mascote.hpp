#pragma once
// The mascot window's view, behind `mascote_desktop::montagemDaVista`.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Makes the engine view transparent and puts an empty box named
// "mascote_desktop" in it; raises std::runtime_error when it cannot.
void montarVistaDoMascote(GtkWidget* vista);

} // namespace zerezi
