#pragma once
// The row of what a finished task delivered: the project's files, its
// folder in the file manager and, for a web page, its preview.
#include <functional>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

namespace cartoes {
struct EntregaDaTarefa;
}

// Named "acoes-pos-conclusao"; none of its actions throws into the view:
// each reports through a top notice.
GtkWidget* AcoesDaEntrega(const cartoes::EntregaDaTarefa& entrega, std::function<void()> aoAbrirArquivosDoProjeto);

} // namespace zerezi
