#pragma once
// A TeX formula of an answer, typeset off screen and drawn as an image.
#include <cstddef>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// `emBloco`: display math (\[…\]); otherwise inline (\(…\)). The widget shows
// the source until the image is ready, and keeps showing it, muted, when the
// typesetter refuses the formula.
GtkWidget* Formula(const std::string& tex, bool emBloco);

// Typeset images kept, each for one formula, layout, size and brightness.
inline constexpr std::size_t kLimiteDaMemoriaDeFormulas = 128;

// A formula shown as a block (else inline), over a dark theme (else light).
struct AspectoDaFormula {
  bool emBloco = false;
  bool escuro = false;
};

// The memory's key: the formula, display or inline, the font size in device
// pixels, the device scale and the brightness.
std::string chaveDeFormula(const std::string& tex, AspectoDaFormula aspecto, double tamanhoPx, int escala = 1);

// How many typeset results the memory holds now.
std::size_t formulasNaMemoria();

// Closes the typesetter and empties the memory, as at the process's start.
// Only tests call it, between cases that each need a fresh start; what is on
// screen keeps what it draws.
void recomecarAsFormulas();

} // namespace zerezi
