#pragma once
// The git side of one parallel task: status and diffs of the task's area or
// of the project itself, and, once the task's agent is at rest, merging the
// task back, rebasing it onto the base and finishing a pending merge or
// rebase, each after the person confirmed it.
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/git_paralelo/git_paralelo.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"

namespace zerezi::git_tarefa_paralela {

// Asks the person (title, body) and answers whether they confirmed.
using Confirmacao = std::function<base::Tarefa<bool>(GtkWidget* origem, std::string titulo, std::string corpo)>;

// What the page asks the application about its conversations: whether one
// has a turn in progress, and the ids of the loaded conversations (the open
// one included) that share a project name. Empty: the application state.
struct ConversasDoGitParalelo {
  std::function<bool(const std::string& conversaId)> ocupada;
  std::function<std::vector<std::string>(const std::string& conversaId)> doMesmoProjeto;
};
ConversasDoGitParalelo& conversasDoGitParalelo();

// The page; an empty `confirmar` asks with a dialog of "Cancelar" and
// "Confirmar".
GtkWidget* GitTarefaParalelaPage(Tarefa tarefa, AreaGitParalela area, Confirmacao confirmar = {});

// The page in a window of its own over `pai`.
void abrirGitTarefaParalela(GtkWindow* pai, Tarefa tarefa, AreaGitParalela area);

} // namespace zerezi::git_tarefa_paralela
