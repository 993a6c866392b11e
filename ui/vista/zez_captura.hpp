#pragma once
// The support report's capture boundary around every page: what is inside it
// is what a report's screenshot shows.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

GtkWidget* ZezCaptura(GtkWidget* filho);

} // namespace zerezi
