#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Entre na conta que recebeu este aviso para abrir a conversa.",
     "Sign in to the account that received this notice to open the conversation.",
     "Inicia sesión en la cuenta que recibió este aviso para abrir la conversación.",
     "会話を開くには、この通知を受け取ったアカウントでサインインしてください。"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
