#pragma once
// The companion routines the person let run on this computer, one row each
// with a way to withdraw the approval; a withdrawn routine asks again before
// it next runs here.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

GtkWidget* RotinasAprovadasNosAjustes();

} // namespace zerezi
