// Translations of the room page: its header, banners, timeline, bubbles,
// message menu, channel beginning and composer.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_sala_page_detalhe {

constexpr Traducao kLinhas[] = {
    {"Este é o começo de {canal}", "This is the beginning of {canal}", "Este es el comienzo de {canal}",
     "{canal} のはじまりです"},
    {"Compartilhe novidades e converse com a equipe neste canal.",
     "Share news and talk with the team in this channel.", "Comparte novedades y conversa con el equipo en este canal.",
     "このチャンネルでお知らせを共有し、チームと話しましょう。"},
    {"Escrever mensagem", "Write a message", "Escribir mensaje", "メッセージを書く"},
    {"vendo agora", "viewing now", "viendo ahora", "が閲覧中"},
    {"Transformar em tarefa", "Make it a task", "Convertir en tarea", "タスクにする"},
    {"Denunciar mensagem", "Report message", "Denunciar mensaje", "メッセージを報告"},
    {"Apagar para todos", "Delete for everyone", "Eliminar para todos", "全員から削除"},
    {"Mencionar", "Mention", "Mencionar", "メンション"},
    {"Mensagem (@ para mencionar)", "Message (@ to mention)", "Mensaje (@ para mencionar)", "メッセージ（@ でメンション）"},
    {"Máximo de 6 anexos em espera.", "At most 6 attachments can wait.", "Máximo de 6 adjuntos en espera.",
     "待機できる添付は最大 6 件です。"},
    {"Tarefa criada.", "Task created.", "Tarea creada.", "タスクを作成しました。"},
    {"Denúncia enviada ao dono da equipe. Obrigado por avisar.",
     "Report sent to the team's owner. Thanks for letting us know.",
     "Denuncia enviada al propietario del equipo. Gracias por avisar.",
     "チームのオーナーに報告しました。お知らせいただきありがとうございます。"},
    {"Mensagem apagada", "Message deleted", "Mensaje eliminado", "削除されたメッセージ"},
    {"Não rodou: o limite de uso desta conta acabou.", "Did not run: this account's usage limit ran out.",
     "No se ejecutó: se acabó el límite de uso de esta cuenta.", "実行されませんでした：このアカウントの利用上限に達しました。"},
    {"Você não está mais nesta conversa.", "You are no longer in this conversation.",
     "Ya no estás en esta conversación.", "この会話にはもう参加していません。"},
    {"Ela foi excluída, saiu da equipe ou você foi tirado dela.",
     "It was deleted, left the team, or you were removed from it.",
     "Se eliminó, salió del equipo o te quitaron de ella.", "会話が削除されたか、チームから外れたか、あなたが外されました。"},
    {"Usar a nuvem", "Use the cloud", "Usar la nube", "クラウドを使う"},
    {"Tirar anexo", "Remove attachment", "Quitar adjunto", "添付を外す"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_sala_page_detalhe
} // namespace zerezi::textos
