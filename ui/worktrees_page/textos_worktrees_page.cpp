#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Isolamento de tarefas", "Task isolation", "Aislamiento de tareas", "タスクの分離"},
    {"Cada tarefa de Código trabalha fora do projeto real. O Zerezi só promove as alterações depois da verificação "
     "final.",
     "Each Code task works outside the real project. Zerezi only promotes the changes after the final check.",
     "Cada tarea de Código trabaja fuera del proyecto real. Zerezi solo promueve los cambios después de la "
     "verificación final.",
     "各コードタスクは実際のプロジェクトの外で作業します。Zerezi は最終確認の後にだけ変更を反映します。"},
    {"Raiz das worktrees", "Worktrees root", "Raíz de los worktrees", "worktree のルート"},
    {"Deixe em branco para usar a pasta segura padrão do Zerezi.", "Leave empty to use Zerezi's default safe folder.",
     "Déjalo en blanco para usar la carpeta segura predeterminada de Zerezi.",
     "空欄にすると Zerezi の既定の安全なフォルダーを使います。"},
    {"Escolher", "Choose", "Elegir", "選択"},
    {"Buscar upstream antes de criar", "Fetch upstream before creating", "Buscar upstream antes de crear",
     "作成前に upstream を取得"},
    {"Quando houver remoto Git, faz fetch antes de abrir a nova área. Falha de rede não bloqueia o trabalho local.",
     "When there is a Git remote, fetches before opening the new area. A network failure does not block local work.",
     "Cuando hay un remoto Git, hace fetch antes de abrir la nueva área. Un fallo de red no bloquea el trabajo local.",
     "Git のリモートがあれば、新しい領域を開く前に fetch します。ネットワークの失敗でローカルの作業は止まりません。"},
    {"Limpar worktrees antigas automaticamente", "Clean up old worktrees automatically",
     "Limpiar worktrees antiguos automáticamente", "古い worktree を自動で片付ける"},
    {"Só remove áreas limpas e descartáveis. Alterações, conflitos e retomadas são sempre preservados.",
     "Only removes clean, disposable areas. Changes, conflicts and resumes are always kept.",
     "Solo quita áreas limpias y desechables. Los cambios, conflictos y reanudaciones siempre se conservan.",
     "クリーンで破棄できる領域だけを削除します。変更、競合、再開は常に保持されます。"},
    {"Limite de áreas limpas", "Limit of clean areas", "Límite de áreas limpias", "クリーンな領域の上限"},
    {"Áreas preservadas não entram neste limite.", "Preserved areas do not count towards this limit.",
     "Las áreas preservadas no cuentan para este límite.", "保持された領域はこの上限に含まれません。"},
    {"Áreas neste computador", "Areas on this computer", "Áreas en este equipo", "このコンピューターの領域"},
    {"Nenhuma worktree ainda.", "No worktrees yet.", "Aún no hay worktrees.", "まだ worktree はありません。"},
    {"Preservada", "Preserved", "Preservada", "保持"},
    {"Limpa", "Clean", "Limpia", "クリーン"},
    {"Não foi possível abrir", "Could not open", "No se pudo abrir", "開けませんでした"},
    {"Remover esta worktree limpa?", "Remove this clean worktree?", "¿Quitar este worktree limpio?",
     "このクリーンな worktree を削除しますか?"},
    {"Somente esta área descartável será removida. O projeto original não será alterado.",
     "Only this disposable area will be removed. The original project will not be changed.",
     "Solo se quitará esta área desechable. El proyecto original no se modificará.",
     "この破棄可能な領域だけが削除されます。元のプロジェクトは変更されません。"},
    {"Um turno em andamento está usando esta área. Ela poderá ser removida quando ele terminar.",
     "A running turn is using this area. It can be removed once that turn ends.",
     "Un turno en curso está usando esta área. Podrá eliminarse cuando ese turno termine.",
     "実行中のターンがこの領域を使っています。そのターンが終わると削除できます。"},
    {"A área mudou e foi preservada.", "The area changed and was kept.", "El área cambió y se conservó.",
     "領域が変更されたため保持されました。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
