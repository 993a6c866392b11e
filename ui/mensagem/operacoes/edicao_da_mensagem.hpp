#pragma once
// The dialog in which the person rewrites a question before sending it again.
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Opens the dialog over the window of `origem`, with `texto` to edit.
// `aoReenviar` gets the new text, trimmed and not blank; cancelling or
// closing the dialog calls nothing.
void pedirEdicaoDaMensagem(GtkWidget* origem, const std::string& texto, std::function<void(std::string)> aoReenviar);

} // namespace zerezi
