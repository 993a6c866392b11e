#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Novo comando", "New command", "Nuevo comando", "新しいコマンド"},
    {"Editar comando", "Edit command", "Editar comando", "コマンドを編集"},
    {"Nenhum comando salvo ainda.", "No saved command yet.", "Todavía no hay comandos guardados.",
     "保存されたコマンドはまだありません。"},
    {"No chat, comece a mensagem com / para disparar um destes. Comandos guardados em .zerezi/comandos dentro do "
     "projeto valem para todo mundo do time e aparecem aqui também.",
     "In the chat, start the message with / to run one of these. Commands kept in .zerezi/comandos inside the project "
     "work for everyone on the team and show here too.",
     "En el chat, empieza el mensaje con / para lanzar uno de estos. Los comandos guardados en .zerezi/comandos dentro "
     "del proyecto sirven para todo el equipo y también aparecen aquí.",
     "チャットでメッセージを / で始めると、これらを実行できます。プロジェクト内の .zerezi/comandos に保存された"
     "コマンドはチーム全員が使え、ここにも表示されます。"},
    {"Letras minúsculas, números, - e _.", "Lower-case letters, digits, - and _.", "Letras minúsculas, números, - y _.",
     "小文字、数字、- と _。"},
    {"Descrição (aparece na lista)", "Description (shown in the list)", "Descripción (aparece en la lista)",
     "説明（一覧に表示）"},
    {"Texto que vai para a IA", "Text sent to the AI", "Texto que va a la IA", "AI に送るテキスト"},
    {"Use {{argumento}} onde entra o que você digitar depois do comando.",
     "Use {{argumento}} where what you type after the command goes.",
     "Usa {{argumento}} donde va lo que escribas después del comando.",
     "コマンドの後に入力した内容が入る場所に {{argumento}} を使います。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
