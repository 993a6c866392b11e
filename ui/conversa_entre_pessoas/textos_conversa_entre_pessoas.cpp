// Translations of the person-to-person thread's texts.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_conversa_entre_pessoas_detalhe {

constexpr Traducao kLinhas[] = {
    {"mensagem não lida", "unread message", "mensaje no leído", "件の未読メッセージ"},
    {"mensagens não lidas", "unread messages", "mensajes no leídos", "件の未読メッセージ"},
    {"Ir para a última mensagem", "Go to the latest message", "Ir al último mensaje", "最新のメッセージへ"},
    {"Enviando…", "Sending…", "Enviando…", "送信中…"},
    {"Não foi. Toque para mandar de novo.", "Not sent. Tap to send again.", "No se envió. Toca para enviarlo de nuevo.",
     "送信できませんでした。タップして再送信します。"},
    {"Enviada", "Sent", "Enviado", "送信済み"},
    {"Entregue", "Delivered", "Entregado", "配信済み"},
    {"Lida", "Read", "Leído", "既読"},
    {"Lida por", "Read by", "Leído por", "既読にした人"},
    {"Ninguém leu ainda.", "Nobody has read it yet.", "Nadie lo ha leído aún.", "まだ誰も読んでいません。"},
    {"Entregue a", "Delivered to", "Entregado a", "配信先"},
    {"Ainda não recebeu", "Not received yet", "Aún no lo recibió", "未受信"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_conversa_entre_pessoas_detalhe
} // namespace zerezi::textos
