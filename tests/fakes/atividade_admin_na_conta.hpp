#pragma once
// The staff's live activity route of the fake account service: GET
// /zu/admin/atividade?janela=&dias= answers the snapshot set here (who is
// online, the totals, the period's model and language rankings, the viewing
// preferences). Only the bearer keys of staff accounts are answered; any
// other caller gets 403. Every request stays in ServicoDeConta::pedidos().
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class AtividadeAdminNaConta {
public:
  // `chavesDaEquipe`: the account keys of staff accounts.
  AtividadeAdminNaConta(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe);
  ~AtividadeAdminNaConta();
  AtividadeAdminNaConta(const AtividadeAdminNaConta&) = delete;
  AtividadeAdminNaConta& operator=(const AtividadeAdminNaConta&) = delete;

  // The snapshot answered from now on, as given.
  void snapshot(nlohmann::json dados);
  // The following answers give these counts of accounts online, one per
  // request (the last one stays): `resumo.usuarios_online` and the first
  // that many entries of the snapshot's `data`.
  void online(std::vector<int> contagens);
  // The next `vezes` requests answer `status` with an error object.
  void falhar(unsigned status, int vezes = 1);
  // From now on every answer moves each account on: more tokens today and
  // in the period, more time online, as a live service would.
  void mudarACadaPedido();
  // Only the next request is answered after `atraso` (before any set by atrasar).
  void atrasarProxima(std::chrono::milliseconds atraso);
  // Every request from now on is answered after `atraso`, the loop kept free.
  void atrasar(std::chrono::milliseconds atraso);

  // Requests answered or failed for staff (refusals not counted).
  int pedidos() const;
  // The `dias` of each of those, in order.
  std::vector<int> diasPedidos() const;
  // Requests refused for a key that is not staff.
  int recusas() const;

  // A snapshot with `quantas` online accounts of every kind, platforms,
  // languages and the period's rankings: for a person trying the page, and
  // for a page under load.
  static nlohmann::json exemplo(int quantas);
  // Sets exemplo(12).
  void exemplos();

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
