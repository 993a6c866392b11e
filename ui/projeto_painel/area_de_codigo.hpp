#pragma once
// The editor's text area: GtkSourceView with line numbers and colours by
// language, opened with the first file edited (not at start-up); a plain
// monospace text view when the library is missing.
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkTextBuffer GtkTextBuffer;

namespace zerezi {

struct AreaDeCodigo {
  GtkWidget* vista = nullptr;     // the text view ("editor-codigo")
  GtkTextBuffer* buffer = nullptr; // owned by the view
  bool realce = false;            // GtkSourceView is drawing it
};

// A view over `texto`, its language guessed from `nome`; undo starts after
// the text is in.
AreaDeCodigo criarAreaDeCodigo(const std::string& nome, const std::string& texto, bool editavel);

// The buffer's whole text.
std::string textoDaArea(GtkTextBuffer* buffer);

} // namespace zerezi
