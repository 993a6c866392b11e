#pragma once
// The answer-ratings route of the fake account service: GET
// /zu/admin/feedback?days=N answers the scoreboard stored for that period
// (totals and the lists by model, provider, platform, mode and reason), or
// the one stored for every period. Only the bearer keys of staff accounts
// are answered; any other caller gets 403. Every request stays in
// ServicoDeConta::pedidos().
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class FeedbackAdminNaConta {
public:
  // `chavesDaEquipe`: the account keys of staff accounts.
  FeedbackAdminNaConta(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe);
  ~FeedbackAdminNaConta();
  FeedbackAdminNaConta(const FeedbackAdminNaConta&) = delete;
  FeedbackAdminNaConta& operator=(const FeedbackAdminNaConta&) = delete;

  // The reply for every period without one of its own (an empty object at first).
  void placar(nlohmann::json resposta);
  // The reply for requests of exactly `dias` days.
  void placar(int dias, nlohmann::json resposta);
  // The next `vezes` requests from staff answer `status` with an error object.
  void falhar(unsigned status, int vezes = 1);
  // The next request from staff is answered after `atraso`, the loop kept free.
  void atrasarProxima(std::chrono::milliseconds atraso);

  // The `days` of every request from staff, in order, as sent.
  std::vector<std::string> diasPedidos() const;
  // Requests refused for a key that is not staff.
  int recusas() const;

  // A scoreboard for 7, 30 and 90 days, for a person trying the page.
  void exemplos();

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
