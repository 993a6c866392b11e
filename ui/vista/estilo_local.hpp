#pragma once
// Styles that belong to one widget (a brand or state colour), kept on that
// widget rather than in the theme.
#include <cstdint>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// `regras` are declarations for the widget itself ("color: red;"); a later
// call replaces them.
void estiloLocal(GtkWidget* widget, const std::string& regras);

inline constexpr const char* kCorPrimaria = "@theme_selected_bg_color";
// A pill: tinted background, rounded, in the colour `cor` (CSS).
std::string estiloDePilula(const std::string& cor);

} // namespace zerezi
