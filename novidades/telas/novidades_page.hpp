#pragma once
// The news page: every entry for this platform, from the feed or the copy
// shipped in the application, as cards that open the modal.
#include <string>

#include "novidades/fonte.hpp"
#include "novidades/telas/modal.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// `embutida`: inside the settings' content pane, a plain heading instead of a bar.
GtkWidget* TelaNovidades(FonteNovidades fonte, std::string lingua, TemaNovidades tema, bool embutida = false);

// The page over the application's source, language and theme.
GtkWidget* NovidadesPage(bool embutida = false);

// Lends the news the modal and the page, and gives the settings their
// "novidades" page.
void instalarTelasDasNovidades();

} // namespace zerezi
