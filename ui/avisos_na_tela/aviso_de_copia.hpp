#pragma once
// The short "copied" notice of every copy action of a message.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Puts `texto` on the clipboard and shows `aviso` (already translated) for
// 900 ms at the top of the window of `origem`.
void copiarComAviso(GtkWidget* origem, const std::string& texto, const std::string& aviso);
void snackBarDeCopia(GtkWidget* origem, const std::string& aviso);

} // namespace zerezi
