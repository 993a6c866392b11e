#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Nenhuma mensagem fixada.", "No pinned messages.", "No hay mensajes fijados.", "固定したメッセージはありません。"},
    {"Revise a tarefa. Ela será preparada no compositor para você enviar.",
     "Review the task. It will be prepared in the composer for you to send.",
     "Revisa la tarea. Se preparará en el compositor para que la envíes.",
     "タスクを確認してください。送信できるようにコンポーザーに用意されます。"},
    {"Preparar no compositor", "Prepare in the composer", "Preparar en el compositor", "コンポーザーに用意"},
    {"Execute a tarefa a seguir:", "Carry out the following task:", "Realiza la siguiente tarea:",
     "次のタスクを実行してください:"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
