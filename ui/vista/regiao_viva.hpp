#pragma once
// A vertical box that screen readers treat as a polite live region: what is
// added inside it is read out as it comes, without interrupting, and only
// the addition, not the whole box again.
typedef struct _GtkWidget GtkWidget;

namespace zerezi::gtk {

GtkWidget* regiaoViva();

} // namespace zerezi::gtk
