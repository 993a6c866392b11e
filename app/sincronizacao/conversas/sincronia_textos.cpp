#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Algumas conversas não responderam e serão tentadas de novo.",
     "Some conversations did not respond and will be tried again.",
     "Algunas conversaciones no respondieron y se intentarán de nuevo.",
     "一部の会話が応答しませんでした。もう一度試します。"},
    {"Chegou uma conversa nova na sua conta.", "A new conversation arrived in your account.",
     "Llegó una conversación nueva a tu cuenta.", "アカウントに新しい会話が届きました。"},
    {"Nova conversa da ZU", "New ZU conversation", "Nueva conversación de ZU", "ZU の新しい会話"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
