#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhasDoDetalhe[] = {
    {"Parada", "Stopped", "Detenida", "停止"},
    {"Limite atingido", "Limit reached", "Límite alcanzado", "上限に到達"},
    {"Em andamento", "In progress", "En curso", "進行中"},
    {"Tarefa aguardando", "Task waiting", "Tarea en espera", "待機中のタスク"},
    {"Visão geral", "Overview", "Resumen", "概要"},
    {"Log de conexão", "Connection log", "Registro de conexión", "接続ログ"},
    {"Histórico de sessões", "Session history", "Historial de sesiones", "セッション履歴"},
    {"Estado da conexão", "Connection state", "Estado de la conexión", "接続の状態"},
    {"Pastas permitidas", "Allowed folders", "Carpetas permitidas", "許可されたフォルダー"},
    {"Atividade neste lugar", "Activity in this place", "Actividad en este lugar", "この場所でのアクティビティ"},
    {"tarefas longas", "long tasks", "tareas largas", "件の長時間タスク"},
    {"Nenhuma conversa neste lugar ainda.", "No conversation in this place yet.",
     "Todavía no hay conversaciones en este lugar.", "この場所にはまだ会話がありません。"},
    {"Nenhuma tarefa longa neste lugar.", "No long task in this place.", "No hay tareas largas en este lugar.",
     "この場所には長時間タスクがありません。"},
    {"Somente neste aparelho. Últimos 50 por página; até 200 eventos por destino.",
     "On this device only. Last 50 per page; up to 200 events per destination.",
     "Solo en este dispositivo. Últimos 50 por página; hasta 200 eventos por destino.",
     "このデバイスのみ。1 ページに最新 50 件、接続先ごとに最大 200 件のイベント。"},
    {"Comandos e saídas não são armazenados. O histórico mostra sessões, duração e resultado.",
     "Commands and output are not stored. The history shows sessions, duration and result.",
     "Los comandos y las salidas no se guardan. El historial muestra sesiones, duración y resultado.",
     "コマンドと出力は保存されません。履歴にはセッション、所要時間、結果が表示されます。"},
    {"Não foi possível guardar o histórico neste aparelho.", "Could not keep the history on this device.",
     "No se pudo guardar el historial en este dispositivo.", "このデバイスに履歴を保存できませんでした。"},
    {"Nenhum evento local registrado ainda.", "No local event recorded yet.",
     "Todavía no hay eventos locales registrados.", "ローカルのイベントはまだ記録されていません。"},
    {"Código de saída", "Exit code", "Código de salida", "終了コード"},
    {"Copiar diagnóstico", "Copy diagnostics", "Copiar diagnóstico", "診断をコピー"},
    {"Diagnóstico copiado", "Diagnostics copied", "Diagnóstico copiado", "診断をコピーしました"},
    {"Conexão iniciada", "Connection started", "Conexión iniciada", "接続を開始しました"},
    {"Conectou", "Connected", "Se conectó", "接続しました"},
    {"Conexão retomada", "Connection resumed", "Conexión reanudada", "接続を再開しました"},
    {"A conexão caiu", "The connection dropped", "La conexión se cayó", "接続が切れました"},
    {"Sessão desconectada", "Session disconnected", "Sesión desconectada", "セッションを切断しました"},
    {"A autenticação foi recusada. Revise a credencial no cofre.",
     "Authentication was refused. Check the credential in the vault.",
     "La autenticación fue rechazada. Revisa la credencial en el almacén.",
     "認証が拒否されました。保管庫の認証情報を確認してください。"},
    {"A identidade do servidor mudou. Confira antes de reconectar.",
     "The server's identity changed. Check before reconnecting.",
     "La identidad del servidor cambió. Verifícala antes de reconectar.",
     "サーバーの ID が変わりました。再接続する前に確認してください。"},
    {"O servidor não respondeu. Confira a rede e a porta.", "The server did not answer. Check the network and the port.",
     "El servidor no respondió. Revisa la red y el puerto.", "サーバーが応答しませんでした。ネットワークとポートを確認してください。"},
    {"Comando finalizado", "Command finished", "Comando finalizado", "コマンドが終了しました"},
    {"Comando sem código de saída", "Command without exit code", "Comando sin código de salida",
     "終了コードのないコマンド"},
};
RegistroDeTabela registroDoDetalhe(kLinhasDoDetalhe);

} // namespace
} // namespace zerezi::textos
