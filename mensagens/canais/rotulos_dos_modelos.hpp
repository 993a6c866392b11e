#pragma once
// The labels the templates page and the new-template form share.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi::rotulos_dos_modelos {

// A left-aligned, wrapping label; `css` styles it alone ("label { ... }").
GtkWidget* rotulo(const std::string& texto, const char* css = nullptr);
// The same small and muted, for secondary lines.
GtkWidget* fraco(const std::string& texto);

} // namespace zerezi::rotulos_dos_modelos
