#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Hook ainda em execução: ", "Hook still running: ", "Hook todavía en ejecución: ", "フックはまだ実行中です: "},
    {"A tarefa do hook não começou.", "The hook's task did not start.", "La tarea del hook no empezó.", "フックのタスクが開始されませんでした。"},
    {"Hook de HTTP exige uma URL https.", "An HTTP hook needs an https URL.", "Un hook HTTP necesita una URL https.", "HTTP フックには https の URL が必要です。"},
    {"A URL do hook não pode levar usuário e senha.", "The hook's URL cannot carry a user name and password.", "La URL del hook no puede llevar usuario y contraseña.", "フックの URL にユーザー名とパスワードを含めることはできません。"},
    {"O hook passou do tempo limite.", "The hook ran past its time limit.", "El hook superó su tiempo límite.", "フックが制限時間を超えました。"},
    {"O comando do hook saiu com o código {codigo}.", "The hook's command exited with code {codigo}.", "El comando del hook salió con el código {codigo}.", "フックのコマンドがコード {codigo} で終了しました。"},
    {"O comando do hook foi encerrado pelo sinal {sinal}.", "The hook's command was ended by signal {sinal}.", "El comando del hook terminó por la señal {sinal}.", "フックのコマンドがシグナル {sinal} で終了しました。"},
    {"O comando do hook foi encerrado pelo sinal {sinal} (código {codigo}).", "The hook's command was ended by signal {sinal} (code {codigo}).", "El comando del hook terminó por la señal {sinal} (código {codigo}).", "フックのコマンドがシグナル {sinal} で終了しました（コード {codigo}）。"},
    {"O comando do hook foi parado.", "The hook's command was stopped.", "El comando del hook se detuvo.", "フックのコマンドが停止されました。"},
    {"O comando do hook foi interrompido antes de terminar.", "The hook's command was interrupted before it finished.", "El comando del hook se interrumpió antes de terminar.", "フックのコマンドは終了前に中断されました。"},
    {"O comando do hook sumiu da lista de tarefas antes de terminar.", "The hook's command left the task list before it finished.", "El comando del hook desapareció de la lista de tareas antes de terminar.", "フックのコマンドは終了前にタスク一覧から消えました。"},
    {"«{porta}» está bloqueado nas permissões, então o hook não rodou. Para ele rodar, deixe essa permissão em "
     "«Perguntar sempre» ou «Liberado» em Ajustes › Permissões.",
     "«{porta}» is blocked in the permissions, so the hook did not run. For it to run, set that permission to "
     "«Always ask» or «Allowed» in Settings › Permissions.",
     "«{porta}» está bloqueado en los permisos, así que el hook no se ejecutó. Para que se ejecute, deja ese permiso "
     "en «Preguntar siempre» o «Permitido» en Ajustes › Permisos.",
     "「{porta}」が権限でブロックされているため、フックは実行されませんでした。実行するには、設定 › 権限でこの権限を"
     "「毎回確認」または「許可」にしてください。"},
    {"O pedido de «{porta}» deste hook foi recusado, então ele não rodou.",
     "This hook's request for «{porta}» was refused, so it did not run.",
     "La solicitud de «{porta}» de este hook fue rechazada, así que no se ejecutó.",
     "このフックの「{porta}」の要求は拒否されたため、実行されませんでした。"},
    {"Aguardando sua resposta ao pedido de «{porta}»; o hook roda assim que você permitir.",
     "Waiting for your answer to the request for «{porta}»; the hook runs as soon as you allow it.",
     "Esperando tu respuesta a la solicitud de «{porta}»; el hook se ejecuta en cuanto lo permitas.",
     "「{porta}」の要求への回答を待っています。許可するとすぐにフックが実行されます。"},
    {"Hook aguardando sua resposta a um pedido de permissão: ",
     "Hook waiting for your answer to a permission request: ",
     "Hook esperando tu respuesta a una solicitud de permiso: ",
     "権限の要求への回答を待っているフック: "},
    {"Avisos da área de trabalho indisponíveis.", "Desktop notifications are unavailable.", "Las notificaciones del escritorio no están disponibles.", "デスクトップ通知は利用できません。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
