#pragma once
// A person's message text: selectable, its web links opening the link
// actions; inside a bubble its context menu opens the bubble's actions.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

GtkWidget* TextoDaConversa(const std::string& texto);

// The assistant's text in Markdown, drawn at once; only http(s) links with a
// host and no user information are previewed and open the link actions.
GtkWidget* TextoDaIa(const std::string& texto);

} // namespace zerezi
