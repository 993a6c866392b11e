#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"A tarefa longa já seguiu por outra rodada.", "The long task has already moved on to another round.", "La tarea larga ya pasó a otra ronda.", "長いタスクはすでに次のラウンドに進んでいます。"},
    {"A conversa ainda está terminando a resposta anterior.", "The conversation is still finishing the previous answer.", "La conversación todavía está terminando la respuesta anterior.", "会話はまだ前の回答を終えているところです。"},
    {"O ponto de retomada desta tarefa não foi encontrado na conversa.", "This task's resume point was not found in the conversation.", "No se encontró el punto de reanudación de esta tarea en la conversación.", "このタスクの再開ポイントが会話内に見つかりませんでした。"},
    {"O projeto ou executor desta missão mudou. Reconecte o destino original antes de retomar.", "This mission's project or executor changed. Reconnect the original destination before resuming.", "El proyecto o el ejecutor de esta misión cambió. Vuelve a conectar el destino original antes de reanudar.", "このミッションのプロジェクトまたは実行先が変わりました。再開する前に元の接続先に再接続してください。"},
    {"A conversa desta tarefa não está mais neste aparelho.", "This task's conversation is no longer on this device.", "La conversación de esta tarea ya no está en este dispositivo.", "このタスクの会話はもうこのデバイスにありません。"},
    {"A conversa desta tarefa não está mais no modo Code.", "This task's conversation is no longer in Code mode.", "La conversación de esta tarea ya no está en modo Code.", "このタスクの会話はもう Code モードではありません。"},
    {"Este ponto de retomada já foi usado ou cancelado.", "This resume point was already used or cancelled.", "Este punto de reanudación ya se usó o se canceló.", "この再開ポイントはすでに使用済みか、キャンセルされています。"},
    {"Nenhum motor configurado para continuar esta tarefa.", "No engine is set up to continue this task.", "No hay ningún motor configurado para continuar esta tarea.", "このタスクを続けるエンジンが設定されていません。"},
    {"O motor desta conversa não tem um modelo escolhido.", "This conversation's engine has no model chosen.", "El motor de esta conversación no tiene un modelo elegido.", "この会話のエンジンにはモデルが選ばれていません。"},
    {"A execução continua no turno seguinte.", "The run continues in the next turn.", "La ejecución continúa en el turno siguiente.", "実行は次のターンで続きます。"},
    {"A retomada automática não conseguiu continuar. Revise o diário antes de seguir.", "The automatic resume could not continue. Review the journal before going on.", "La reanudación automática no pudo continuar. Revisa el diario antes de seguir.", "自動再開を続けられませんでした。先に進む前に作業記録を確認してください。"},
    {"A retomada foi pausada porque voltou ao mesmo bloqueio sem progresso verificável. Revise o diário e envie uma nova orientação para mudar a estratégia.", "The resume was paused because it came back to the same blocker without verifiable progress. Review the journal and send new guidance to change the approach.", "La reanudación se pausó porque volvió al mismo bloqueo sin progreso verificable. Revisa el diario y envía una nueva indicación para cambiar la estrategia.", "検証可能な進捗がないまま同じ障害に戻ったため、再開を一時停止しました。作業記録を確認し、方針を変える新しい指示を送ってください。"},
    {"Um processo ficou minutos sem nenhuma saída e foi encerrado. Revise e retome quando quiser.", "A process went minutes without any output and was ended. Review it and resume when you like.", "Un proceso pasó minutos sin ninguna salida y se cerró. Revísalo y reanuda cuando quieras.", "プロセスが数分間まったく出力しなかったため終了しました。確認して、好きなときに再開してください。"},
    {"A finalização local não foi persistida por completo.", "The local wrap-up was not fully saved.", "El cierre local no se guardó por completo.", "ローカルの仕上げ処理は完全には保存されませんでした。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
