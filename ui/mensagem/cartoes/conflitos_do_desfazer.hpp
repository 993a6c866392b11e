#pragma once
// Undoing a turn from its card: when files changed after the turn, the
// person is told so and chooses per file whether their version stays or the
// one from before the turn comes back. Nothing is overwritten unasked.
#include <functional>
#include <map>
#include <string>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoints.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

using EscolhasDoDesfazer = std::map<std::string, EscolhaNoConflito>;
using DesfazerComEscolhas = std::function<base::Tarefa<ResultadoDeRestauracao>(EscolhasDoDesfazer)>;

// Runs `desfazer` without choices; when it reports conflicts, asks beside
// `perto` (dialog "conflitos-do-desfazer", every file starting at keeping the
// person's version) and runs it again with the answers. Cancelling the
// question undoes nothing more. Completes with the text to show.
base::Tarefa<std::string> desfazerPerguntandoConflitos(GtkWidget* perto, DesfazerComEscolhas desfazer);

// What an undo's outcome tells the person: the restored count, or that it
// did not undo because a file changed.
std::string textoDoDesfazer(const ResultadoDeRestauracao& resultado);

} // namespace zerezi
