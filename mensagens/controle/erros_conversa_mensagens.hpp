#pragma once
// The failures a conversation's operations raise. Kept apart from the
// controller so the store and the link can throw and catch them without the
// whole controller.
#include <exception>
#include <stdexcept>
#include <string>

#include "mensagens/estado/banco_mensagens.hpp" // ConflitoRascunhoConversa, raised by the store
#include "mensagens/estado/mensagens_api.hpp"

namespace zerezi {

// The operation cannot go on; the text is already in the interface language
// (a state error of the inbox, so the screens show its text as it is).
class ErroDeEstadoConversa : public ErroDeEstadoMensagens {
public:
  using ErroDeEstadoMensagens::ErroDeEstadoMensagens;
};

// A bad argument; the message is a short lower-case code ("opcao_expirada").
class ErroDeArgumentoConversa : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

// The service accepted a send but the controller may no longer act for this
// inbox afterwards: the send must not be repeated.
class IntencaoConversaConsumida : public ErroDeEstadoConversa {
public:
  IntencaoConversaConsumida();
};

// Nobody knows whether a send went out (a link that broke mid-command).
class IntencaoConversaIncerta : public ErroDeEstadoConversa {
public:
  IntencaoConversaIncerta();
};

// The general refusal, "Não foi possível salvar" in the interface language.
[[noreturn]] void recusarConversa();

// Whether a failed send may still have gone out (consumed or uncertain), so
// it must never be sent again.
bool enviadoOuIncerto(std::exception_ptr ep);

} // namespace zerezi
