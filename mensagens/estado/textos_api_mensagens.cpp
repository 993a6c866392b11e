// Translations of the inbox service client's and channel requests' texts.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_api_mensagens_detalhe {

constexpr Traducao kLinhas[] = {
    {"A plataforma não entregou este arquivo.", "The platform did not deliver this file.",
     "La plataforma no entregó este archivo.", "プラットフォームからこのファイルが届きませんでした。"},
    {"Não consegui gerar o arquivo agora.", "I couldn't generate the file right now.",
     "No pude generar el archivo ahora.", "今はファイルを作成できませんでした。"},
    {"Reação indisponível.", "Reaction unavailable.", "Reacción no disponible.", "リアクションは利用できません。"},
    {"Encaminhamento indisponível.", "Forwarding unavailable.", "Reenvío no disponible.", "転送は利用できません。"},
    {"Tipo de mídia indisponível.", "Media type unavailable.", "Tipo de medio no disponible.",
     "メディアの種類が不明です。"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_api_mensagens_detalhe
} // namespace zerezi::textos
