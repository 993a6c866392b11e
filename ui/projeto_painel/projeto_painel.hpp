#pragma once
// The project panel: one project's bar, its file explorer and the editor of
// the open file, or the ways to open a project when there is none. Shown as
// the workbench's project panel for a conversation, or for a given project.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/projetos/projetos.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Conversation;

struct CamposDoProjetoPainel {
  std::optional<Projeto> projeto; // a fixed project
  std::string conversaId;         // the conversation whose project shows
  // Runs when the person closes a fixed or a conversation's project.
  std::function<void()> aoFechar;
};

// The trimmed project name stored in the conversation `id`: the open one's
// when it is that conversation, else the first of the list with that id.
std::string nomeProjetoDaConversa(const std::vector<Conversation>& lista, const Conversation* aberta,
                                  const std::string& id);

// The panel ("projeto-painel").
GtkWidget* ProjetoPainel(AppState& estado, CamposDoProjetoPainel campos);

// What letting go of the explorer's row `caminho` over the row of
// `pastaDestino` does (empty: over the tree's free area, the project's root):
// false when the drop is refused. A real drag needs a pointer, so tests come
// in here.
bool soltarNoExplorador(GtkWidget* painel, const std::string& caminho, const std::string& pastaDestino);
// The row `caminho` held over the row `sobre` during a drag (empty `caminho`:
// the drag ended): true when that row is a folder that would take it.
bool pairarNoExplorador(GtkWidget* painel, const std::string& caminho, const std::string& sobre);

} // namespace zerezi
