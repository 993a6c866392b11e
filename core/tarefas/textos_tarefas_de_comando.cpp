#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"A conta mudou antes de iniciar a tarefa. Tente novamente na conversa atual.", "The account changed before the task started. Try again in the current conversation.", "La cuenta cambió antes de iniciar la tarea. Inténtalo de nuevo en la conversación actual.", "タスクの開始前にアカウントが変わりました。現在の会話でもう一度お試しください。"},
    {"Terminal deste computador está desligado nos Ajustes.", "This computer's terminal is turned off in Settings.", "El terminal de este equipo está desactivado en Ajustes.", "このコンピューターのターミナルは設定でオフになっています。"},
    {"Terminal por SSH está desligado nos Ajustes.", "The SSH terminal is turned off in Settings.", "El terminal por SSH está desactivado en Ajustes.", "SSH ターミナルは設定でオフになっています。"},
    {"Limite de processos locais atingido. Aguarde uma tarefa terminar ou aumente o limite em Tarefas longas.", "Local process limit reached. Wait for a task to finish or raise the limit in Long tasks.", "Se alcanzó el límite de procesos locales. Espera a que termine una tarea o aumenta el límite en Tareas largas.", "ローカルプロセスの上限に達しました。タスクの終了を待つか、長時間タスクで上限を上げてください。"},
    {"Pouco espaço livre para iniciar a tarefa. Libere espaço ou reduza a reserva em Tarefas longas.", "Not enough free space to start the task. Free some space or lower the reserve in Long tasks.", "Poco espacio libre para iniciar la tarea. Libera espacio o reduce la reserva en Tareas largas.", "タスクを開始する空き容量が足りません。容量を空けるか、長時間タスクで予約量を減らしてください。"},
    {"A missão exige rede bloqueada, mas este sistema não ofereceu uma cerca de rede verificável. A tarefa não foi iniciada.", "The mission requires a blocked network, but this system offered no verifiable network fence. The task was not started.", "La misión exige red bloqueada, pero este sistema no ofreció una barrera de red verificable. La tarea no se inició.", "ミッションはネットワーク遮断を必要としますが、このシステムには検証可能なネットワーク制限がありません。タスクは開始されませんでした。"},
    {"A tarefa não começou: ", "The task did not start: ", "La tarea no comenzó: ", "タスクは開始されませんでした: "},
    {"O comando não registrou o próprio código de saída: o processo que o inicia terminou antes.", "The command did not record its own exit code: the process that starts it ended first.", "El comando no registró su propio código de salida: el proceso que lo inicia terminó antes.", "コマンドは終了コードを記録しませんでした。起動したプロセスが先に終了しました。"},
    {"O iniciador não deixou mensagem de erro.", "The launcher left no error message.", "El iniciador no dejó mensaje de error.", "起動プロセスはエラーメッセージを残しませんでした。"},
    {"Tarefa interrompida porque o espaço livre caiu abaixo da reserva configurada. Libere espaço e retome pelo último checkpoint seguro.", "Task stopped because free space fell below the configured reserve. Free some space and resume from the last safe checkpoint.", "Tarea interrumpida porque el espacio libre bajó de la reserva configurada. Libera espacio y reanuda desde el último punto de control seguro.", "空き容量が設定した予約量を下回ったため、タスクを中断しました。容量を空けて、最後の安全なチェックポイントから再開してください。"},
    {"Tarefa interrompida porque a árvore de processos ultrapassou o limite de memória configurado. Ajuste o limite ou retome pelo último checkpoint seguro.", "Task stopped because its process tree went over the configured memory limit. Adjust the limit or resume from the last safe checkpoint.", "Tarea interrumpida porque el árbol de procesos superó el límite de memoria configurado. Ajusta el límite o reanuda desde el último punto de control seguro.", "プロセスツリーが設定したメモリ上限を超えたため、タスクを中断しました。上限を調整するか、最後の安全なチェックポイントから再開してください。"},
    {"Tarefa interrompida porque a árvore de processos manteve uso de CPU acima do limite configurado. Ajuste o limite ou retome pelo último checkpoint seguro.", "Task stopped because its process tree kept its CPU use above the configured limit. Adjust the limit or resume from the last safe checkpoint.", "Tarea interrumpida porque el árbol de procesos mantuvo el uso de CPU por encima del límite configurado. Ajusta el límite o reanuda desde el último punto de control seguro.", "プロセスツリーの CPU 使用率が設定した上限を超え続けたため、タスクを中断しました。上限を調整するか、最後の安全なチェックポイントから再開してください。"},
    {"Tarefa interrompida porque a árvore abriu mais processos que o limite configurado. Ajuste o limite ou retome pelo último checkpoint seguro.", "Task stopped because its tree opened more processes than the configured limit. Adjust the limit or resume from the last safe checkpoint.", "Tarea interrumpida porque el árbol abrió más procesos que el límite configurado. Ajusta el límite o reanuda desde el último punto de control seguro.", "プロセスツリーが設定した上限より多くのプロセスを開いたため、タスクを中断しました。上限を調整するか、最後の安全なチェックポイントから再開してください。"},
    {"Modo foco ativado para proteger este computador.", "Focus mode turned on to protect this computer.", "Modo foco activado para proteger este equipo.", "このコンピューターを守るためにフォーカスモードをオンにしました。"},
    {"Modo foco: tarefa pausada durante tela cheia ou uso da bateria.", "Focus mode: task paused while in full screen or on battery.", "Modo foco: tarea pausada durante pantalla completa o uso de batería.", "フォーカスモード: 全画面表示中またはバッテリー使用中のためタスクを一時停止しました。"},
    {"Pausar tarefa", "Pause task", "Pausar tarea", "タスクを一時停止"},
    {"Retomar tarefa", "Resume task", "Reanudar tarea", "タスクを再開"},
    {"Parar tarefa", "Stop task", "Detener tarea", "タスクを停止"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
