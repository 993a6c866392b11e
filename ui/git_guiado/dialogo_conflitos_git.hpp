#pragma once
// The conflicts dialog: for each conflicted file the current and the received
// side read-only and an editor for the result; the person chooses or edits,
// then saves. Nothing is decided here: reading and writing are FluxoGit's.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

typedef struct _GtkWindow GtkWindow;
typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class FluxoGit;

// Narrow below 760: a margin of 6 and the whole window, the sides one above
// the other; else a margin of 24, width and height clamped.
struct MedidasDosConflitos {
  int margem = 0, largura = 0, altura = 0;
  bool estreito = false;
};
MedidasDosConflitos medidasDosConflitos(int larguraDaJanela, int alturaDaJanela);

// Opens the dialog (named "conflitos-git") over `pai`. `aoFechar` gets the
// text of the last resolution once every path is resolved, or none when the
// person closes it.
GtkWidget* abrirConflitosGit(GtkWindow* pai, std::shared_ptr<FluxoGit> fluxo, std::vector<std::string> caminhos,
                             std::function<void(std::optional<std::string>)> aoFechar);
base::Tarefa<std::optional<std::string>> mostrarConflitosGit(GtkWindow* pai, std::shared_ptr<FluxoGit> fluxo,
                                                              std::vector<std::string> caminhos);

} // namespace zerezi
