#pragma once
// The staff operations panel of the fake account service:
// GET /zu/admin/painel/<secao> answers the reply stored for that section
// (its "_capabilities" included) and POST /zu/admin/painel/<secao>/acao
// {"acao", "dados"} runs an action only when the section's stored
// "_capabilities" grants it (403 otherwise, as the service refuses what it
// did not grant). Only staff keys are answered; any other caller gets 403.
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class PainelAdminNaConta {
public:
  PainelAdminNaConta(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe);
  ~PainelAdminNaConta();
  PainelAdminNaConta(const PainelAdminNaConta&) = delete;
  PainelAdminNaConta& operator=(const PainelAdminNaConta&) = delete;

  // The reply of a section, sent as given (wrong kinds and all).
  void secao(const std::string& secao, nlohmann::json resposta);
  nlohmann::json secao(const std::string& secao) const;
  // The capability an action needs; without an entry the action's own name.
  void capacidadeDaAcao(const std::string& acao, const std::string& capacidade);
  // Runs after an accepted action, to change the stored reply as the service
  // would; without one the reply stays.
  void aoAgir(std::function<void(PainelAdminNaConta&, const std::string& secao, const nlohmann::json& corpo)> f);

  // The next `vezes` requests from staff (reads and actions) answer `status`.
  void falhar(unsigned status, int vezes = 1);
  // Only actions fail, the reads answer.
  void falharAcoes(unsigned status, int vezes = 1);
  void atrasarProxima(std::chrono::milliseconds atraso);

  struct Acao {
    std::string secao;
    nlohmann::json corpo; // {"acao", "dados"} as sent
    bool aceita = false;
  };
  std::vector<Acao> acoes() const;
  std::vector<std::string> leituras() const; // the sections read, in order
  int recusas() const;                       // non-staff keys refused

  // Every section filled with sample data, for a person trying the pages.
  void exemplos();

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
