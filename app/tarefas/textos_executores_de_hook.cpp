#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Hook ainda em execução: ", "Hook still running: ", "Hook todavía en ejecución: ", "フックはまだ実行中です: "},
    {"A tarefa do hook não começou.", "The hook's task did not start.", "La tarea del hook no empezó.", "フックのタスクが開始されませんでした。"},
    {"Hook de HTTP exige uma URL https.", "An HTTP hook needs an https URL.", "Un hook HTTP necesita una URL https.", "HTTP フックには https の URL が必要です。"},
    {"A URL do hook não pode levar usuário e senha.", "The hook's URL cannot carry a user name and password.", "La URL del hook no puede llevar usuario y contraseña.", "フックの URL にユーザー名とパスワードを含めることはできません。"},
    {"O hook passou do tempo limite.", "The hook ran past its time limit.", "El hook superó su tiempo límite.", "フックが制限時間を超えました。"},
    {"Avisos da área de trabalho indisponíveis.", "Desktop notifications are unavailable.", "Las notificaciones del escritorio no están disponibles.", "デスクトップ通知は利用できません。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
