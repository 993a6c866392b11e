#pragma once
// A team tab before its first answer: a centred progress indicator, and the
// first load started once the tab is on screen.
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// A vertical box named `nome` holding the indicator (named `indicador`);
// `carregar` runs once, the first time the box is mapped.
GtkWidget* AbaEsperando(const std::string& nome, const std::string& indicador,
                        std::function<void(GtkWidget* aba)> carregar);

} // namespace zerezi
