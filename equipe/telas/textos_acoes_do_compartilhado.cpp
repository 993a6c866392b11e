#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"está digitando…", "is typing…", "está escribiendo…", "が入力中…"},
    {"estão digitando…", "are typing…", "están escribiendo…", "が入力中…"},
    {"A IA está respondendo a", "The AI is answering", "La IA está respondiendo a", "AI が回答中:"},
    {"Seu pedido espera a vez", "Your request is waiting its turn", "Tu pedido espera su turno",
     "リクエストは順番待ちです"},
    {"posição", "position", "posición", "順番"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
