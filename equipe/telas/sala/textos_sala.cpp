// Translations of the room page's state: forwarding and the reasons of a
// report ("Alguém" and "Outro motivo" are translated elsewhere already).
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_sala_detalhe {

constexpr Traducao kLinhas[] = {
    {"Encaminhar mensagem", "Forward message", "Reenviar mensaje", "メッセージを転送"},
    {"Por que você está denunciando?", "Why are you reporting this?", "¿Por qué lo denuncias?",
     "報告する理由を選んでください"},
    {"Ofensiva ou abusiva", "Offensive or abusive", "Ofensivo o abusivo", "攻撃的・不適切な言動"},
    {"Spam", "Spam", "Spam", "スパム"},
    {"Conteúdo impróprio", "Inappropriate content", "Contenido inapropiado", "不適切なコンテンツ"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_sala_detalhe
} // namespace zerezi::textos
