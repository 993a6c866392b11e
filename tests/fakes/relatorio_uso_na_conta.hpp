#pragma once
// The staff usage report of the fake account service: GET
// /zu/admin/relatorio-uso?dias=&de=&ate=&plano= answers the report stored
// for the plan asked (else the one stored for every plan) as given, wrong
// kinds and all, with "de", "ate" and "plano" filled from the query when
// the stored object has none. Only staff keys are answered; any other
// caller gets 403 with an error object.
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class RelatorioUsoNaConta {
public:
  RelatorioUsoNaConta(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe);
  ~RelatorioUsoNaConta();
  RelatorioUsoNaConta(const RelatorioUsoNaConta&) = delete;
  RelatorioUsoNaConta& operator=(const RelatorioUsoNaConta&) = delete;

  // The reply for `plano` ("" answers every plan without one of its own).
  // Anything but an object is sent as it is.
  void relatorio(nlohmann::json resposta, const std::string& plano = {});
  // The next `vezes` requests from staff answer `status` with an error object.
  void falhar(unsigned status, int vezes = 1);
  // The next request from staff is answered after `atraso`, the loop kept free.
  void atrasarProxima(std::chrono::milliseconds atraso);

  // The query of every request from staff, in order, as sent.
  std::vector<std::map<std::string, std::string>> pedidos() const;
  int recusas() const;

  // Three plans with their modes, devices, countries and cities, for a
  // person trying the page.
  void exemplos();

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
