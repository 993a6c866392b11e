#pragma once
// The staff report routes of the fake account service: GET
// /zu/admin/relatos?origem=&limite= lists the stored reports (newest first,
// only the given comma-separated origins when `origem` is not empty, at most
// `limite`), POST /zu/admin/relatos {id, acao, retorno_publico} decides one
// and changes the stored report. Only the bearer keys of staff accounts are
// answered; any other caller gets 403. Every request stays in
// ServicoDeConta::pedidos().
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class RelatosAdminNaConta {
public:
  // `chavesDaEquipe`: the account keys of staff accounts.
  RelatosAdminNaConta(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe);
  ~RelatosAdminNaConta();
  RelatosAdminNaConta(const RelatosAdminNaConta&) = delete;
  RelatosAdminNaConta& operator=(const RelatosAdminNaConta&) = delete;

  // Stores a report as given; listed before the earlier ones.
  void relato(nlohmann::json relato);
  // The stored reports, newest first, as decisions left them.
  std::vector<nlohmann::json> relatos() const;
  // The next `vezes` list requests answer `status` with an error object.
  void falharListas(unsigned status, int vezes = 1);
  // The next list request is answered after `atraso`, the loop kept free.
  void atrasarProximaLista(std::chrono::milliseconds atraso);
  // The next decision answers {ok: false} with `erro` (none: no error member).
  void recusarDecisao(std::optional<std::string> erro);

  struct Decisao {
    std::string id;
    std::string acao;
    std::optional<std::string> retornoPublico; // absent when the body had none
  };
  // Decisions received from staff, in order.
  std::vector<Decisao> decisoes() const;
  // The `origem` of every list request received from staff, in order.
  std::vector<std::string> origensPedidas() const;
  // Requests refused for a key that is not staff.
  int recusas() const;

  // Some reports of every state, for a person trying the page.
  void exemplos();

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
