#pragma once
// A long plain text (a project memory document, a saved summary) as
// selectable monospace text, one page at a time.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

GtkWidget* TextoMemoriaPaginado(const std::string& texto);
// A different text goes back to its first page; the same keeps the page.
void definirTextoMemoriaPaginado(GtkWidget* vista, const std::string& texto);
int paginaDoTextoMemoria(GtkWidget* vista);

} // namespace zerezi
