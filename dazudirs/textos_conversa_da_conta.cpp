#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDaConversaDaDazudir[] = {
    {"Esta conversa já está em uso.", "This conversation is already in use.", "Esta conversación ya está en uso.",
     "この会話はすでに使われています。"},
};
RegistroDeTabela registroDaConversaDaDazudir(kLinhasDaConversaDaDazudir);
} // namespace
} // namespace zerezi::textos
