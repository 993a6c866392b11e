#pragma once
// A TeX formula of an answer, typeset off screen and drawn as an image.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// `emBloco`: display math (\[…\]); otherwise inline (\(…\)). The widget shows
// the source until the image is ready.
GtkWidget* Formula(const std::string& tex, bool emBloco);

} // namespace zerezi
