#pragma once
// Opening a preview file where the person previews pages.
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::previa_page {

// Opens the local file `arquivo` in the preferred preview destination; for
// now the desktop's default application for it. Failures are thrown.
base::Tarefa<void> testarNoDestinoPadrao(GtkWidget* contexto, std::string arquivo);

} // namespace zerezi::previa_page
