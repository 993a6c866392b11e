#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDaSalaCompartilhada[] = {
    {"arquivo de outra pessoa da conversa", "a file from someone else in the conversation",
     "archivo de otra persona de la conversación", "会話のほかの人のファイル"},
};
RegistroDeTabela registroDaSalaCompartilhada(kLinhasDaSalaCompartilhada);
} // namespace
} // namespace zerezi::textos
