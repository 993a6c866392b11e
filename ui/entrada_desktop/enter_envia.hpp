#pragma once
// Enter bindings of text inputs: the compose box's rules, and EnterEnvia,
// which sends a single-purpose input on a plain Enter.
#include <functional>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

enum class AcaoDaTecla { nenhuma, enviar, enfileirar };

// Enter and the numeric keypad's Enter: one key wherever Enter is bound.
bool ehTeclaEnter(unsigned tecla);
// The compose box: Ctrl+Enter (no Shift, Alt or Meta) queues; a plain Enter
// sends only when `enviaComEnter`; everything else is left to the field (a
// line break).
AcaoDaTecla acaoDaTeclaNoCompositor(unsigned tecla, unsigned modificadores, bool enviaComEnter);
// EnterEnvia: either Enter without modifiers.
bool enterSemModificadores(unsigned tecla, unsigned modificadores);

// Binds the plain Enter of `filho` (a text input) to `aoEnviar`; answers `filho`.
GtkWidget* EnterEnvia(GtkWidget* filho, std::function<void()> aoEnviar);

} // namespace zerezi
