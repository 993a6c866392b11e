#pragma once
// Enter bindings of text inputs: the compose box's rules, and EnterEnvia,
// which sends a single-purpose input on a plain Enter.
#include <functional>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

enum class AcaoDaTecla { nenhuma, enviar, enfileirar };

// The compose box: Ctrl+Enter (no Shift, Alt or Meta) queues; a plain Enter
// sends only when `enviaComEnter`; everything else, numpad Enter included,
// is left to the field (a line break).
AcaoDaTecla acaoDaTeclaNoCompositor(unsigned tecla, unsigned modificadores, bool enviaComEnter);
// EnterEnvia: Enter or numpad Enter without modifiers.
bool enterSemModificadores(unsigned tecla, unsigned modificadores);

// Binds the plain Enter of `filho` (a text input) to `aoEnviar`; answers `filho`.
GtkWidget* EnterEnvia(GtkWidget* filho, std::function<void()> aoEnviar);

} // namespace zerezi
