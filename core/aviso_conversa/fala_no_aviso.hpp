#pragma once
// What a person's reply in a notice conversation is, so that a request for
// action reaches the agent that sent the notice and chit-chat does not.
#include <string>

namespace zerezi {

enum class FalaNoAviso { casual, pergunta, acao };

// The class of a reply: a loose decision or an imperative is an action, a
// question or a longer text is a question, a thanks is casual.
FalaNoAviso classificarFalaNoAviso(const std::string& texto);
// "casual", "pergunta" or "acao", as the account service takes it.
const char* nomeDaFalaNoAviso(FalaNoAviso fala);

} // namespace zerezi
