#pragma once
// The one send step of the provider transports: one request on a client of
// its own, the reply read whole as text. Connection failures become
// LlmException; a status of 400 or more comes back as a normal reply.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"

typedef struct _SoupSession SoupSession;
typedef struct _SoupMessage SoupMessage;

namespace zerezi::transporte {

using Cabecalhos = std::vector<std::pair<std::string, std::string>>;

struct RespostaHttp {
  int status = 0;
  std::string corpo;
};

inline constexpr std::chrono::milliseconds kLimiteDaResposta{120000};

// Texts of the send step; shown as they are.
inline constexpr const char* kTextoDemorou = "A resposta demorou demais e foi encerrada. Tente de novo.";

// Sends `msg` on `sessao` and reads the reply whole, within `limite`;
// cancelling `fim` aborts it. Connection failures and the time limit raise
// LlmException (`textoDoPrazo` for the limit); the status is the caller's to
// read on `msg`.
base::Tarefa<std::string> enviarELer(SoupSession* sessao, SoupMessage* msg, std::chrono::milliseconds limite,
                                     base::Cancelamento fim = base::Cancelamento(),
                                     const char* textoDoPrazo = kTextoDemorou);

base::Tarefa<RespostaHttp> pedirTexto(std::string metodo, std::string endereco, Cabecalhos cabecalhos,
                                      std::chrono::milliseconds limite = kLimiteDaResposta);

// The base address trimmed, without trailing "/".
std::string semBarrasNoFim(std::string_view base);

} // namespace zerezi::transporte
