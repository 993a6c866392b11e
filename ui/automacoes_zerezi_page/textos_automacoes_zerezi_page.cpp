#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Hooks", "Hooks", "Hooks", "フック"},
    {"Reagem a eventos do trabalho: ferramenta, checkpoint, tarefa e cancelamento.",
     "They react to work events: tool, checkpoint, task and cancellation.",
     "Reaccionan a eventos del trabajo: herramienta, checkpoint, tarea y cancelación.",
     "作業中のイベント（ツール、チェックポイント、タスク、キャンセル）に反応します。"},
    {"Nenhum hook ainda.", "No hooks yet.", "Todavía no hay hooks.", "フックはまだありません。"},
    {"Aviso", "Notice", "Aviso", "通知"},
    {"HTTP", "HTTP", "HTTP", "HTTP"},
    {"Plugins", "Plug-ins", "Plugins", "プラグイン"},
    {"Um plugin só agrupa o que já existe. Ele nasce desligado e nada é copiado ou renomeado.",
     "A plug-in only groups what already exists. It starts switched off and nothing is copied or renamed.",
     "Un plugin solo agrupa lo que ya existe. Nace desactivado y nada se copia ni se renombra.",
     "プラグインは既存のものをまとめるだけです。最初はオフで、何もコピーや名前の変更はされません。"},
    {"Loja", "Store", "Tienda", "ストア"},
    {"Instalar de um arquivo", "Install from a file", "Instalar desde un archivo", "ファイルからインストール"},
    {"Nenhum plugin instalado.", "No plug-in installed.", "Ningún plugin instalado.",
     "インストールされたプラグインはありません。"},
    {"Novo hook", "New hook", "Nuevo hook", "新しいフック"},
    {"Identificador", "Identifier", "Identificador", "識別子"},
    {"Ação", "Action", "Acción", "アクション"},
    {"Texto do aviso", "Notice text", "Texto del aviso", "通知のテキスト"},
    {"Comando a executar", "Command to run", "Comando a ejecutar", "実行するコマンド"},
    {"URL https de destino", "Destination https URL", "URL https de destino", "送信先の https URL"},
    {"Quando disparar", "When to fire", "Cuándo disparar", "実行するタイミング"},
    {"Ligar o hook", "Switch on the hook", "Activar el hook", "フックをオンにする"},
    {"Ligar o plugin", "Switch on the plug-in", "Activar el plugin", "プラグインをオンにする"},
    {"Hook criado (desligado)", "Hook created (off)", "Hook creado (desactivado)", "フックを作成しました（オフ）"},
    {"concluído", "done", "completado", "完了"},
    {"«{porta}» está bloqueado nas permissões: este hook não roda até você deixar essa permissão em «Perguntar "
     "sempre» ou «Liberado» em Ajustes › Permissões.",
     "«{porta}» is blocked in the permissions: this hook does not run until you set that permission to «Always ask» "
     "or «Allowed» in Settings › Permissions.",
     "«{porta}» está bloqueado en los permisos: este hook no se ejecuta hasta que dejes ese permiso en «Preguntar "
     "siempre» o «Permitido» en Ajustes › Permisos.",
     "「{porta}」は権限でブロックされています。設定 › 権限でこの権限を「毎回確認」または「許可」にするまで、このフック"
     "は実行されません。"},
    {"Execuções", "Runs", "Ejecuciones", "実行履歴"},
    {"ID de hook inválido.", "Invalid hook ID.", "ID de hook no válido.", "無効なフック ID です。"},
    {"Este hook não roda: o identificador precisa ter de 3 a 128 letras minúsculas, dígitos, ponto, sublinhado ou "
     "hífen, começando por letra ou dígito. Crie-o de novo com um identificador válido.",
     "This hook does not run: its identifier must have 3 to 128 lower-case letters, digits, dots, underscores or "
     "hyphens, beginning with a letter or digit. Create it again with a valid identifier.",
     "Este hook no se ejecuta: el identificador debe tener de 3 a 128 letras minúsculas, dígitos, puntos, guiones "
     "bajos o guiones, empezando por letra o dígito. Créalo de nuevo con un identificador válido.",
     "このフックは実行されません。識別子は小文字、数字、ドット、アンダースコア、ハイフンからなる 3〜128 文字で、"
     "英字か数字で始まる必要があります。有効な識別子で作り直してください。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
