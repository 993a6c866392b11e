#pragma once
// Small GTK chores that screens repeat.
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi::gtk {

// Runs `f` on every "clicked" of `botao`; `f` lives as long as the button.
void aoClicar(GtkWidget* botao, std::function<void()> f);
// Sets a label's text only when it changed (no relayout otherwise).
void definirTexto(GtkWidget* rotulo, const std::string& texto);
// Destroys every child of a container.
void esvaziar(GtkWidget* caixa);

} // namespace zerezi::gtk
