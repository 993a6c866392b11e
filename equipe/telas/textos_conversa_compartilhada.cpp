#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Cancelar resposta", "Cancel reply", "Cancelar respuesta", "返信をやめる"},
    {"Compartilhada com a equipe", "Shared with the team", "Compartida con el equipo", "チームと共有中"},
    {"Convidada", "Invited", "Invitada", "招待済み"},
    {"Links", "Links", "Enlaces", "リンク"},
    {"Na fila: posição {nome}", "In the queue: position {nome}", "En la cola: posición {nome}", "順番待ち：{nome} 番目"},
    {"Nenhuma imagem, arquivo ou link nesta conversa ainda.", "No images, files or links in this conversation yet.",
     "Todavía no hay imágenes, archivos ni enlaces en esta conversación.",
     "この会話にはまだ画像、ファイル、リンクがありません。"},
    {"Não foi possível abrir.", "Couldn't open it.", "No se pudo abrir.", "開けませんでした。"},
    {"Passar a conversa", "Hand over the conversation", "Pasar la conversación", "会話を引き継ぐ"},
    {"Perfil da conversa", "Conversation profile", "Perfil de la conversación", "会話のプロフィール"},
    {"Respondendo a uma mensagem", "Replying to a message", "Respondiendo a un mensaje", "メッセージに返信中"},
    {"Respondendo a {nome}", "Replying to {nome}", "Respondiendo a {nome}", "{nome} に返信中"},
    {"Sair da conversa", "Leave the conversation", "Salir de la conversación", "会話から退出"},
    {"Salvando…", "Saving…", "Guardando…", "保存中…"},
    {"Tirar da conversa", "Remove from the conversation", "Quitar de la conversación", "会話から外す"},
    {"Toda a equipe", "The whole team", "Todo el equipo", "チーム全員"},
    {"Todos da equipe já estão na conversa.", "Everyone in the team is already in the conversation.",
     "Todo el equipo ya está en la conversación.", "チームの全員がすでに会話に参加しています。"},
    {"{nome} está digitando…", "{nome} is typing…", "{nome} está escribiendo…", "{nome} が入力中…"},
    {"{nome} estão digitando…", "{nome} are typing…", "{nome} están escribiendo…", "{nome} が入力中…"},
    {"{nome} está gravando áudio…", "{nome} is recording audio…", "{nome} está grabando audio…",
     "{nome} が音声を録音中…"},
    {"{nome} estão gravando áudio…", "{nome} are recording audio…", "{nome} están grabando audio…",
     "{nome} が音声を録音中…"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
