#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"aguardando processo", "waiting for a process", "esperando un proceso", "プロセス待ち"},
    {"aguardando rede", "waiting for the network", "esperando la red", "ネットワーク待ち"},
    {"aguardando SSH", "waiting for SSH", "esperando SSH", "SSH 待ち"},
    {"no limite", "at its limit", "en el límite", "上限に到達"},
    {"descartada", "discarded", "descartada", "破棄済み"},
    {"Abrir no painel de Tarefas", "Open in the Tasks panel", "Abrir en el panel de Tareas", "タスクパネルで開く"},
    {"Nenhuma tarefa longa nesta conversa. Quando a IA trabalha em várias rodadas no modo Code, a meta, o progresso e "
     "os controles aparecem aqui.",
     "No long task in this conversation. When the AI works over several rounds in Code mode, the goal, the progress "
     "and the controls show here.",
     "Ninguna tarea larga en esta conversación. Cuando la IA trabaja en varias rondas en el modo Code, la meta, el "
     "progreso y los controles aparecen aquí.",
     "この会話に長期タスクはありません。AI が Code モードで複数ラウンドにわたって作業すると、目標・進捗・操作がここに表示されます。"},
    {"agente", "agent", "agente", "エージェント"},
    {"agentes", "agents", "agentes", "エージェント"},
    {"Editar meta", "Edit goal", "Editar meta", "目標を編集"},
    {"Pausada pela pessoa. Retome pelo último checkpoint seguro.", "Paused by you. Resume from the last safe checkpoint.",
     "Pausada por la persona. Reanuda desde el último checkpoint seguro.",
     "ユーザーが一時停止しました。最後の安全なチェックポイントから再開してください。"},
    {"Não há um checkpoint seguro disponível para retomar.", "There is no safe checkpoint to resume from.",
     "No hay un checkpoint seguro disponible para reanudar.", "再開できる安全なチェックポイントがありません。"},
    {"Editar a meta", "Edit the goal", "Editar la meta", "目標を編集"},
    {"Descreva o resultado que precisa ser concluído", "Describe the result that must be achieved",
     "Describe el resultado que debe lograrse", "達成すべき結果を説明してください"},
    {"Descartar a tarefa longa?", "Discard the long task?", "¿Descartar la tarea larga?", "長期タスクを破棄しますか？"},
    {"A tarefa longa e os agentes desta conversa serão interrompidos. O histórico e os checkpoints permanecem salvos.",
     "The long task and this conversation's agents will be stopped. The history and the checkpoints stay saved.",
     "La tarea larga y los agentes de esta conversación se detendrán. El historial y los checkpoints siguen guardados.",
     "この会話の長期タスクとエージェントは停止されます。履歴とチェックポイントは保存されたままです。"},
    {"Tarefa longa descartada pela pessoa.", "Long task discarded by you.", "Tarea larga descartada por la persona.",
     "ユーザーが長期タスクを破棄しました。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
