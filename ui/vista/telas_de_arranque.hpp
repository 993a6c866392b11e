#pragma once
// Screens shown before the application view exists.
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkPixbuf GdkPixbuf;

namespace zerezi {

// The application icon (assets/icone.png beside the executable, or
// ZEREZI_ASSETS) at `lado` × `lado`; nullptr when it cannot be read.
GdkPixbuf* iconeDoApp(int lado);

// The start screen: the icon and a small indeterminate progress bar, centred
// on the light page background.
GtkWidget* TelaArranqueZerezi();
// Instead of the application when the start fails before the first screen.
// Its texts are shown as written: the failure may be in the translations.
GtkWidget* _ArranqueQuebrado(const std::string& erro, const std::string& pilha);
// In place of a part of a screen that failed to build.
GtkWidget* _ErroNaTela(const std::string& erro);

} // namespace zerezi
