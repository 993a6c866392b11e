#pragma once
// The MCP events and scheduled-reports routes of the fake account service:
// subscriptions, notification preferences and reports kept in memory the
// way the service keeps them, so a test reads back what the client left.
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class EventosMcpFalsos {
public:
  explicit EventosMcpFalsos(ServicoDeConta& servico);

  // Subscriptions as the service lists them; each has id, conexao_slug, tipos, estado.
  nlohmann::json assinaturas = nlohmann::json::array();
  // The last preferences body saved per slug; GET answers it (or {}).
  std::map<std::string, nlohmann::json> preferencias;
  // Reports as the service lists them.
  nlohmann::json relatorios = nlohmann::json::array();
  // The answer the next subscription gets instead of the usual one.
  std::optional<RespostaDoServico> proximaAssinatura;

  // A report already on the service, with its routes.
  void relatorio(nlohmann::json registro);

private:
  void rotasDoRelatorio(const std::string& id);
  nlohmann::json* porId(const std::string& id);

  ServicoDeConta& servico_;
  int contador_ = 0;
};

} // namespace fakes
