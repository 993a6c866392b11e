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
    {"Avisos da área de trabalho indisponíveis.", "Desktop notifications are unavailable.", "Las notificaciones del escritorio no están disponibles.", "デスクトップ通知は利用できません。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
