#pragma once
// The public reply that goes with rejecting or closing a report: the person
// who reported reads it.
#include <optional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

inline constexpr int kLimiteDoRetornoPublico = 2000;

// A modal dialog ("vexo-retorno-publico") over `origem`'s window with the
// report's title and a "Mensagem" field ("vexo:retorno-publico"); answers the
// trimmed text, or none when cancelled or closed. "Confirmar" waits for a
// text that is not only blanks.
base::Tarefa<std::optional<std::string>> RetornoPublicoVexo(GtkWidget* origem, std::string titulo);

} // namespace zerezi
