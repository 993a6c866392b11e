// Translations of the person-to-person thread's texts.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_conversa_entre_pessoas_detalhe {

constexpr Traducao kLinhas[] = {
    {"mensagem não lida", "unread message", "mensaje no leído", "件の未読メッセージ"},
    {"mensagens não lidas", "unread messages", "mensajes no leídos", "件の未読メッセージ"},
    {"Ir para a última mensagem", "Go to the latest message", "Ir al último mensaje", "最新のメッセージへ"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_conversa_entre_pessoas_detalhe
} // namespace zerezi::textos
