#pragma once
// The staff analytics of the fake account service: GET
// /zu/admin/analytics?aba=&dias=&de=&ate= answers the reply stored for the
// tab (built by the test, wrong kinds and all), with "periodo" filled from
// the query when the stored reply has none. Only staff keys are answered;
// any other caller gets 403.
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class AnalyticsNaConta {
public:
  AnalyticsNaConta(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe);
  ~AnalyticsNaConta();
  AnalyticsNaConta(const AnalyticsNaConta&) = delete;
  AnalyticsNaConta& operator=(const AnalyticsNaConta&) = delete;

  void aba(const std::string& aba, nlohmann::json resposta);
  // The next `vezes` requests from staff for `aba` (empty: any) answer `status`.
  void falhar(unsigned status, int vezes = 1, const std::string& aba = {});
  void atrasarProxima(std::chrono::milliseconds atraso);

  // The query of every request from staff, in order ("aba", "dias", "de", "ate" as sent).
  std::vector<std::map<std::string, std::string>> pedidos() const;
  int recusas() const;

  // Every tab filled with sample data, for a person trying the page.
  void exemplos();

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
