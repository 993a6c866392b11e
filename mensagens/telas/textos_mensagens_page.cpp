// Translations of the Messages page and its conversation view.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Abrir em nova janela", "Open in new window", "Abrir en una ventana nueva", "新しいウィンドウで開く"},
    {"Escolha uma conversa.", "Choose a conversation.", "Elige una conversación.", "会話を選んでください。"},
    {"Nota interna", "Internal note", "Nota interna", "社内メモ"},
    {"Não foi possível abrir as mensagens.", "Could not open the messages.", "No se pudieron abrir los mensajes.",
     "メッセージを開けませんでした。"},
};
RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
