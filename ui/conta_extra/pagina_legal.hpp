#pragma once
// A document of the maker's web site (terms, privacy, …): the page names it
// and opens its address in the system browser.
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// `titulo` is shown as given.
GtkWidget* PaginaLegal(std::string titulo, std::string url, bool embutida = false);

// Pushes the page on the navigator `origem` stands in; completes when the
// page is gone (at once when there is no navigator).
base::Tarefa<void> abrirPaginaLegal(GtkWidget* origem, std::string titulo, std::string url);

} // namespace zerezi
