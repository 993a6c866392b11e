#pragma once
// The one door to the team service: every team, room, invitation, task and
// memory request goes through EquipeApi::pedir, under "/zu/equipe", with the
// signed-in account's key, and is checked against the account before and
// after it runs, so an answer meant for one account never reaches another.
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

// Signed out, or no key for the account's service: the team feature cannot ask.
class ErroDeEstadoDaEquipe : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class EquipeApi {
public:
  static constexpr std::chrono::milliseconds prazoPadrao{20000};

  struct Credencial {
    std::string baseUrl; // as configured; may end in "/"
    std::string chave;
  };

  // Reads the access key of a provider profile (the in-memory cache, else
  // the secret store); installed by the start-up. Without it there is no key.
  using LeitorDeChave = std::function<base::Tarefa<std::string>(std::string provedor)>;
  static void usarChave(LeitorDeChave leitor);

  // The team's own account guard; its generation moves only through esquecer().
  static ContextoDaContaApi& guarda();

  // None when signed out, without a key, or when the account changed while
  // the key was read. A failure of the secret store passes through.
  static base::Tarefa<std::optional<Credencial>> credencial();
  // The cached credential while it still belongs to the current account;
  // never waits and never reads the secret store.
  static std::optional<Credencial> credencialEmCache();

  // `caminho` starts with "/" and is already encoded; a null `corpo` sends
  // none. Answers the decoded object ({} for an empty body, {"data": v} for
  // a value that is no object). Throws ErroDeEstadoDaEquipe when signed
  // out, ContaMudou when the account changed meanwhile (the answer is
  // dropped) and LlmException for refusals, time limits and the network.
  static base::Tarefa<nlohmann::json> pedir(std::string metodo, std::string caminho);
  static base::Tarefa<nlohmann::json> pedir(std::string metodo, std::string caminho, nlohmann::json corpo,
                                            std::optional<Consulta> query = std::nullopt,
                                            std::chrono::milliseconds prazo = prazoPadrao);

  // Forgets the key, the shared connection and every capture of the account.
  static void esquecer();

  // `<base>/zu/equipe/sala/<room>/anexo?id=<attachment>`; the caller adds
  // the bearer key itself.
  static std::string enderecoDoAnexo(std::string_view base, std::string_view sala, std::string_view anexo);

  // The address of a picture the service keeps (a person's photo, a team
  // logo), `foto` being its path under the base; none when the result would
  // leave the base's scheme, host and port, so the key goes nowhere else.
  static std::optional<std::string> enderecoDaFoto(std::string_view base, std::string_view foto);

private:
  EquipeApi() = delete;
};

// The text to show for a failure of a team request: the service's own
// message when its error object carries one, the service error's text, the
// text of a state error, else a fixed text. Never fails.
std::string textoDoErroDaEquipe(std::exception_ptr erro);

// The members of a team (GET /<team>), each an object, in the service's order.
base::Tarefa<std::vector<nlohmann::json>> membrosDaEquipe(std::string equipeId);

} // namespace zerezi
