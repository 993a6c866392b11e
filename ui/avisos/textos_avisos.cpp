#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Nada por aqui ainda. É onde a Tamsel avisa o que você ganhou e o que mudou na sua conta.",
     "Nothing here yet. This is where Tamsel tells you what you received and what changed in your account.",
     "Nada por aquí todavía. Aquí Tamsel te avisa lo que recibiste y lo que cambió en tu cuenta.",
     "まだ何もありません。受け取ったものやアカウントの変更を Tamsel がここでお知らせします。"},
    {"Marcar tudo", "Mark all", "Marcar todo", "すべて既読にする"},
    {"Só as não lidas", "Unread only", "Solo las no leídas", "未読のみ"},
    {"Esta semana", "This week", "Esta semana", "今週"},
    {"Mais antigos", "Older", "Más antiguos", "それ以前"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
