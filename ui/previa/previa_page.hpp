#pragma once
// Previews the person opens: the page that stands in the main window while
// the host's native preview window shows an address, and the door from a
// local file to it or to the desktop's browser.
#include <optional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi::previa_page {

// The preview page over `url` (http or https). It asks the host to open the
// preview window and removes itself from the navigator when that window is
// destroyed or the signed-in account changes; leaving it closes the window.
GtkWidget* PreviaPage(std::string url, std::optional<std::string> caminhoLocal, std::string nome);

// Pushes a PreviaPage for `uri` (a local file is served by the preview
// server first) and completes when it is closed; false when nothing opened.
base::Tarefa<bool> testarUriNoZerezi(GtkWidget* ancora, std::string uri, std::string nome,
                                     std::optional<std::string> caminhoLocal = std::nullopt);

// Opens the local file `arquivo` in the preferred preview destination:
// the preview window, or the desktop's browser through the preview server.
// Failures are thrown.
base::Tarefa<void> testarNoDestinoPadrao(GtkWidget* contexto, std::string arquivo);

} // namespace zerezi::previa_page
