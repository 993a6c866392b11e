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

// Opens `uri` in an outside browser: Edge (when asked, and over Chrome) or
// Chrome, falling back to the default browser with a notice; without a
// preference it shows the open-with menu instead.
base::Tarefa<bool> testarUriNoNavegador(GtkWidget* ancora, std::string uri,
                                        std::optional<std::string> caminhoLocal = std::nullopt,
                                        bool preferirChrome = false, bool preferirEdge = false);
base::Tarefa<bool> testarNoNavegador(GtkWidget* ancora, std::string arquivo, bool preferirChrome = false,
                                     bool preferirEdge = false);
base::Tarefa<bool> testarNoZerezi(GtkWidget* ancora, std::string arquivo, std::string nome);

struct OpcoesDoAbrirCom {
  std::optional<std::string> conteudoAtual; // unsaved editor text, served instead of the file
  bool permitirZerezi = true;
  std::optional<std::string> raizProjeto; // the folder to serve; found from the file when absent
};
// The open-with menu under `ancora`: the preview window, the default
// browser, each installed browser, and for a local file its folder and its
// path. The choice is remembered. Completes with whether something opened;
// nothing opens once the anchor, the account or the project changed.
base::Tarefa<bool> mostrarAbrirCom(GtkWidget* ancora, std::string uri, std::optional<std::string> caminhoLocal,
                                   OpcoesDoAbrirCom opcoes = {});

// The open-with menu under `ancora` for the local page `arquivo` (the
// preferred destination marked until the person has chosen); a file that is
// no page opens in the desktop's program for it. Notices tell of failures.
base::Tarefa<bool> testarNoDestinoPadrao(GtkWidget* ancora, std::string arquivo);

} // namespace zerezi::previa_page
