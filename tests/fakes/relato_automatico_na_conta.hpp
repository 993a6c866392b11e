#pragma once
// The account service's automatic-report route on the fake account service:
// POST /v1/zu/relato-automatico with a bearer key it knows keeps the JSON
// report and answers {ok: true}; any other key gets 401.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class RelatoAutomaticoNaConta {
public:
  static constexpr const char* kCaminho = "/v1/zu/relato-automatico";

  // Serves the route from now on for the key `chave` (more with aceitar()).
  RelatoAutomaticoNaConta(ServicoDeConta& servico, const std::string& chave);
  ~RelatoAutomaticoNaConta();
  RelatoAutomaticoNaConta(const RelatoAutomaticoNaConta&) = delete;
  RelatoAutomaticoNaConta& operator=(const RelatoAutomaticoNaConta&) = delete;

  void aceitar(const std::string& chave);
  // The reports kept, in arrival order.
  const std::vector<nlohmann::ordered_json>& relatos() const;
  // Those of one kind.
  std::vector<nlohmann::ordered_json> doTipo(const std::string& tipo) const;
  // Requests refused for their key.
  int recusados() const;

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
