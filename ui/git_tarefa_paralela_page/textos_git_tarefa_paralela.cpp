#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Branch da tarefa", "Task branch", "Rama de la tarea", "タスクのブランチ"},
    {"Projeto original", "Original project", "Proyecto original", "元のプロジェクト"},
    {"Status", "Status", "Estado", "ステータス"},
    {"Diff", "Diff", "Diff", "差分"},
    {"Diff preparado", "Staged diff", "Diff preparado", "ステージ済みの差分"},
    {"Juntar ao projeto", "Merge into the project", "Unir al proyecto", "プロジェクトに統合"},
    {"Rebase sobre a base", "Rebase onto the base", "Rebase sobre la base", "ベースに rebase"},
    {"Continuar merge ou rebase", "Continue merge or rebase", "Continuar merge o rebase", "merge または rebase を続行"},
    {"Abortar merge ou rebase", "Abort merge or rebase", "Abortar merge o rebase", "merge または rebase を中止"},
    {"Juntar a tarefa ao projeto original?", "Merge the task into the original project?",
     "¿Unir la tarea al proyecto original?", "タスクを元のプロジェクトに統合しますか?"},
    {"Rebase da tarefa sobre a base?", "Rebase the task onto the base?", "¿Rebase de la tarea sobre la base?",
     "タスクをベースに rebase しますか?"},
    {"Continuar merge ou rebase?", "Continue the merge or rebase?", "¿Continuar el merge o rebase?",
     "merge または rebase を続行しますか?"},
    {"Abortar merge ou rebase?", "Abort the merge or rebase?", "¿Abortar el merge o rebase?",
     "merge または rebase を中止しますか?"},
    {"Arquivos em conflito", "Conflicted files", "Archivos en conflicto", "競合しているファイル"},
    {"Registrar commit da tarefa?", "Commit the task's changes?", "¿Registrar el commit de la tarea?",
     "タスクの変更をコミットしますか?"},
    {"O commit inclui todas as alterações da área. Confira o diff antes de confirmar.",
     "The commit includes every change in the area. Check the diff before confirming.",
     "El commit incluye todos los cambios del área. Revise el diff antes de confirmar.",
     "コミットには領域のすべての変更が含まれます。確認する前に差分を確かめてください。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
