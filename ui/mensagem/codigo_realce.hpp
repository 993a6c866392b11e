#pragma once
// Fenced code of an answer: highlighted through the application's light and
// dark code themes, with a copy button.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// `linguagem` is the fence's info word, empty when none.
GtkWidget* BlocoDeCodigo(const std::string& linguagem, const std::string& codigo);

} // namespace zerezi
