#pragma once
// What a person's reply in a notice conversation is, so that a request for
// action reaches the agent that sent the notice and chit-chat does not; and
// what the model is told about it.
#include <string>

namespace zerezi {

enum class FalaNoAviso { casual, pergunta, acao };

// The class of a reply: a loose decision or an imperative is an action, a
// question or a longer text is a question, a thanks is casual.
FalaNoAviso classificarFalaNoAviso(const std::string& texto);
// "casual", "pergunta" or "acao", as the account service takes it.
const char* nomeDaFalaNoAviso(FalaNoAviso fala);

// What came of forwarding the person's reply in a notice conversation to the
// remote agent that sent the notice.
struct EncaminhamentoDoAviso {
  std::string agente; // who it went to: the service's agent, else the conversation's origin
  bool encaminhado = false;
  bool pedidoDeAcao = false;
  bool acaoRecusada = false; // an action request the service did not forward
  std::string estado;        // the agent's work as the service read it now
};

// Appended to the system prompt of a notice conversation so the model answers
// now, knows whether the request went on, and neither repeats nor invents the
// action. `encaminhamento` may be null. Never translated: it goes to the model.
std::string instrucaoDeAvisoDoAgente(const std::string& origem, bool souAdmin,
                                     const EncaminhamentoDoAviso* encaminhamento);

} // namespace zerezi
