#pragma once
// The look of the cards of an answer, installed with the first card, and
// the theme facts the cards draw with.
#include <cstdint>
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkRGBA GdkRGBA;

namespace zerezi {

void instalarEstiloDosCartoes();

// The theme's error colour (ARGB).
std::uint32_t corDeErro(bool escuro);
// The widget's own text colour, as ARGB.
std::uint32_t corDoTexto(GtkWidget* w);
// An ARGB colour at opacity `alfa` (its own alpha ignored).
GdkRGBA rgbaDe(std::uint32_t argb, double alfa);
// "#rrggbb" for Pango markup (the alpha is dropped).
std::string corDeMarcacao(std::uint32_t argb);
// A label with `texto` in a colour of its own (none: the theme's muted one).
void pintarRotulo(GtkWidget* rotulo, const std::string& texto, const std::uint32_t* cor);

} // namespace zerezi
