#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Novo chat", "New chat", "Nuevo chat", "新しいチャット"},
    {"{n} mensagens", "{n} messages", "{n} mensajes", "{n} 件のメッセージ"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
