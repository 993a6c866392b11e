#pragma once
// The guided git panel at the end of a review's summary: the reviewed work
// taken through diff, conflicts, update from the base, branch, commit, push
// and a pull request (comment, evidence, rerun a failed check, merge) with
// buttons; each step one FluxoGit operation, one at a time, its text shown
// as it came.
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// Hidden until `pastaGit` (asked once) yields a local folder inside a git
// work tree. `evidencias` is what "Publicar evidências" posts.
GtkWidget* painelGitGuiado(std::function<base::Tarefa<std::optional<std::string>>()> pastaGit, std::string evidencias);

} // namespace zerezi
