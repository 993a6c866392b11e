#pragma once
// Requests of the signed-in account to the messaging service, bound to the
// account seen when the work began: an answer meant for one account is never
// used under another.
#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi::canais {

// Signed out, or the account changed: the text is already for the person.
class ErroDeEstado : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class SessaoDeMensagens {
public:
  static constexpr std::chrono::milliseconds prazoPadrao{25000};

  // Fails with ErroDeEstado when nobody is signed in.
  static base::Tarefa<SessaoDeMensagens> capturar();

  // `caminho` is under the messaging prefix and already encoded; a null
  // `corpo` sends none.
  base::Tarefa<nlohmann::json> pedir(std::string metodo, std::string caminho, nlohmann::json corpo,
                                     std::optional<Consulta> consulta = std::nullopt,
                                     std::chrono::milliseconds prazo = prazoPadrao) const;

private:
  base::Tarefa<void> conferir() const;
  std::string endereco_;
  std::string chave_;
};

// What a failed request shows: the service's own message when it sent one,
// the state's text, else a fixed text. Never fails.
std::string textoDoErroDeMensagens(std::exception_ptr erro);

// Percent-encoding of one path component, as encodeURIComponent does.
std::string componenteDaUri(std::string_view texto);

} // namespace zerezi::canais
