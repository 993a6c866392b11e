#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDoMascoteFlutuante[] = {
    {"Desafixar mascote", "Unpin mascot", "Desfijar mascota", "マスコットの固定を解除"},
    {"Fixar mascote", "Pin mascot", "Fijar mascota", "マスコットを固定"},
    {"Toque para fazer carinho. Toque duas vezes para abrir a conversa.",
     "Tap to pet. Double-tap to open the conversation.",
     "Toca para hacer cariño. Toca dos veces para abrir la conversación.",
     "タップでなでる。ダブルタップで会話を開く。"},
};
RegistroDeTabela registroDoMascoteFlutuante(kLinhasDoMascoteFlutuante);
} // namespace
} // namespace zerezi::textos
