#pragma once
// A plain message text (a person's message) the user can select and copy,
// with its safe web addresses underlined and clickable and its @-mentions
// marked. The caller decides what opening a link does.
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

using AoAbrirLink = std::function<void(GtkWidget* origem, const std::string& uri)>;

// "texto-com-links". Resting on a link shows its preview card after 350 ms.
GtkWidget* TextoComLinksSelecionavel(const std::string& texto, AoAbrirLink aoAbrir);
// The same text keeps everything; another one is laid out again.
void definirTextoComLinks(GtkWidget* vista, const std::string& texto);

} // namespace zerezi
