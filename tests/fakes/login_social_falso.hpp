#pragma once
// The social-login routes of the fake account service: the browser
// authorisation (start and status), the social sign-in and the linked logins
// of one account, each scriptable.
#include <deque>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class LoginSocialFalso {
public:
  explicit LoginSocialFalso(ServicoDeConta& servico, std::string chave = "chave-1");

  // The answer of /zu/social/iniciar; by default a complete one.
  nlohmann::json inicio = {{"state", "estado-1"}, {"poll_key", "chave-de-consulta-1"},
                           {"url", "https://contas.exemplo/autorizar?s=estado-1"}};
  // Answers of the status polls, one per poll; once used up, {"status": "done"}.
  std::deque<RespostaDoServico> estados;
  // The answer of each sign-in attempt, given its body; by default a session.
  std::function<RespostaDoServico(const nlohmann::json& corpo)> aoEntrar;
  // The account's links: provider id → {conectado, email}.
  nlohmann::json links = nlohmann::json::object();
  // The e-mail a link through vincular gets.
  std::string emailDoVinculo = "pessoa@exemplo.com";
  // When set, the links read fails with this answer.
  std::optional<RespostaDoServico> falhaDosLinks;

  // The bodies received on a path, in order.
  std::vector<nlohmann::json> corposEm(const std::string& caminho) const;
  int pedidosEm(const std::string& caminho) const;

  static RespostaDoServico erro(unsigned status, nlohmann::json objeto);

private:
  ServicoDeConta& servico_;
  std::string chave_;
  std::string provedor_; // the one of the last start
};

} // namespace fakes
