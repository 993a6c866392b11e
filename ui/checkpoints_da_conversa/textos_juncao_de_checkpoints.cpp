#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDaJuncaoDeCheckpoints[] = {
    {"Juntar este checkpoint ao seu branch?", "Join this checkpoint into your branch?",
     "¿Unir este checkpoint a tu rama?", "このチェックポイントをあなたのブランチに統合しますか?"},
    {"Os arquivos deste checkpoint viram um novo commit no seu branch, e o índice do git passa a ser o desse commit. "
     "Os arquivos do projeto não mudam.",
     "This checkpoint's files become a new commit on your branch, and the git index becomes that commit's. The "
     "project's files do not change.",
     "Los archivos de este checkpoint pasan a ser un nuevo commit en tu rama, y el índice de git pasa a ser el de ese "
     "commit. Los archivos del proyecto no cambian.",
     "このチェックポイントのファイルがあなたのブランチの新しいコミットになり、Git のインデックスはそのコミットのものになります。"
     "プロジェクトのファイルは変わりません。"},
    {"Juntar ao branch", "Join into the branch", "Unir a la rama", "ブランチに統合"},
    {"Concluir a junção interrompida?", "Finish the interrupted join?", "¿Terminar la unión interrumpida?",
     "中断された統合を完了しますか?"},
    {"O seu branch já aponta para o commit da junção; o índice do git passa a ser o desse commit.",
     "Your branch already points to the join's commit; the git index becomes that commit's.",
     "Tu rama ya apunta al commit de la unión; el índice de git pasa a ser el de ese commit.",
     "あなたのブランチはすでに統合のコミットを指しています。Git のインデックスはそのコミットのものになります。"},
    {"Concluir a junção", "Finish the join", "Terminar la unión", "統合を完了"},
    {"Cancelar a junção interrompida?", "Cancel the interrupted join?", "¿Cancelar la unión interrumpida?",
     "中断された統合を取り消しますか?"},
    {"O seu branch não chegou a mudar. A junção é cancelada e pode ser feita de novo.",
     "Your branch never changed. The join is cancelled and can be made again.",
     "Tu rama no llegó a cambiar. La unión se cancela y se puede hacer de nuevo.",
     "あなたのブランチは変わっていません。統合は取り消され、もう一度行えます。"},
    {"Cancelar a junção", "Cancel the join", "Cancelar la unión", "統合を取り消す"},
    {"Junção interrompida", "Interrupted join", "Unión interrumpida", "中断された統合"},
    {"Juntar ao seu branch", "Join into your branch", "Unir a tu rama", "あなたのブランチに統合"},
    {"Só o checkpoint mais recente de uma tarefa pode ser juntado ao seu branch.",
     "Only a task's latest checkpoint can be joined into your branch.",
     "Solo el checkpoint más reciente de una tarea se puede unir a tu rama.",
     "あなたのブランチに統合できるのは、タスクの最新のチェックポイントだけです。"},
    {"A junção interrompida não confere com o estado do repositório; nada foi alterado.",
     "The interrupted join does not match the repository's state; nothing was changed.",
     "La unión interrumpida no coincide con el estado del repositorio; no se modificó nada.",
     "中断された統合がリポジトリの状態と一致しないため、何も変更しませんでした。"},
    {"As configurações de fim de linha do git mudaram durante a junção. Tente juntar de novo.",
     "git's line-ending settings changed during the join. Try joining again.",
     "La configuración de fin de línea de git cambió durante la unión. Intenta unir de nuevo.",
     "統合中に Git の改行設定が変わりました。もう一度統合してください。"},
    {"O git demorou demais e foi interrompido; nada foi alterado.", "git took too long and was stopped; nothing was changed.",
     "git tardó demasiado y se detuvo; no se modificó nada.", "Git の処理に時間がかかりすぎたため停止しました。何も変更していません。"},
};
RegistroDeTabela registroDaJuncaoDeCheckpoints(kLinhasDaJuncaoDeCheckpoints);
} // namespace
} // namespace zerezi::textos
