#pragma once
// Refusals of the account service for credit or quota, recognised in a
// failure or in the error text stored in a failed message.
#include <exception>
#include <optional>
#include <string>

#include "data/registros/valor_json.hpp"

namespace zerezi {

class LlmException;

enum class TipoRecusaDaConta { semSaldo, limiteDoPlano, limiteExterno, limiteConvidado };

// When a plan's quota comes back.
enum class RetornoDaCota { amanha, proximoMes, janelaDaSemana, desconhecido };

struct RecusaDaConta {
  TipoRecusaDaConta tipo = TipoRecusaDaConta::semSaldo;
  std::string codigo;   // the service's code, as listed
  std::string mensagem; // the service's own text, shown as received
  ValorJson detalhes;   // the service's error object; empty when none

  // A failure of the service whose `tipo` is a refusal code and whose status
  // is absent, 402 or 429. Never recognised by its text.
  static std::optional<RecusaDaConta> de(const LlmException& falha);
  // A text that begins with a refusal code, ": " and the message.
  static std::optional<RecusaDaConta> de(const std::string& texto);
  // Any failure: an LlmException as above, anything else by its text.
  static std::optional<RecusaDaConta> de(std::exception_ptr falha);

  // From the usage figures in `detalhes`, else from the words of `mensagem`;
  // only a plan's daily limit comes back.
  RetornoDaCota retorno() const;

  // How a refusal is stored in a failed message: "<code>: <message>".
  std::string paraGravar() const { return codigo + ": " + mensagem; }
};

} // namespace zerezi
