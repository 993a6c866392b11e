#pragma once
// The pair of switches that keep a companion's routines on this computer
// going: start with the system, and stay in the background when the window
// closes.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// "dazudir-segundo-plano"; follows EstadoDoSegundoPlano while shown.
GtkWidget* SegundoPlanoDaDazudir();

} // namespace zerezi
