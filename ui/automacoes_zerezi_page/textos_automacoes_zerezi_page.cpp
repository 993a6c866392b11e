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
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
