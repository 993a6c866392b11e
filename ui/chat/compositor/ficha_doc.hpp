#pragma once
// The chip of one attached document in the compose box: an icon by its
// extension, its name, its kind and size (or that the AI cannot read it),
// an optional remove button, a tap that opens the document viewer and the
// desktop file menu by right click, Menu key or Shift+F10.
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ContentPart;

// The icon name for a file name, by its extension.
std::string iconeDaFichaDoc(const std::string& nome);
// The chip's second line for a readable document: kind, size and the
// reason when the part has one (translated), joined by " · ".
std::string linhaDaFichaDoc(const ContentPart& parte);

// `aoRemover`, when set, shows the remove button ("ficha-doc-remover").
GtkWidget* FichaDoc(AppState& estado, const ContentPart& parte, std::function<void()> aoRemover);

} // namespace zerezi
