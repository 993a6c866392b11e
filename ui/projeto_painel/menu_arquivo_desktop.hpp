#pragma once
// The desktop file menu: open, show in its folder, copy the file, save as.
#include <functional>
#include <string>

#include "base/tarefa.hpp"
#include "ui/menus/posicao_do_menu.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// Opens at `posicao` (in the coordinates of `contexto`'s toplevel window)
// and carries out the choice on the path `caminho` yields then; a failure
// goes to a top notice. Completes once the choice is done.
base::Tarefa<void> menuArquivoDesktop(AppState& estado, GtkWidget* contexto, largura::Ponto posicao, std::string nome,
                                      std::function<std::string()> caminho);

} // namespace zerezi
