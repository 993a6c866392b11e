#pragma once
// The website chat's entry tile among the hub's connections.
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

GtkWidget* ChatDoSiteCartao();

} // namespace zerezi
