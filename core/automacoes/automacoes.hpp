#pragma once
// Scheduled prompts: each runs as an agent worker when it comes due.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store_entregue.hpp"

namespace zerezi {

struct Automacao {
  std::string id;
  std::string dazudirId; // the companion it belongs to, empty when none
  std::string titulo;
  std::string prompt;
  std::string conversaId;
  std::string perfil;
  std::string provedorId;
  std::string modelo;
  std::string ultimaTarefaId;
  // ---- as the account keeps it (automacoes_da_conta.cpp) ----
  std::int64_t revisao = 0;
  std::string aparelhoId; // empty: this device
  bool pendenteSync = true;
  int intervaloMinutos = 60;
  std::int64_t pedidoDeExecucaoEm = 0;   // the latest run-now request from elsewhere
  std::int64_t execucaoConfirmadaEm = 0; // the latest one this device took

  nlohmann::json toJson() const;
  static Automacao fromJson(const nlohmann::json& mapa);
};

class Store;

class Automacoes {
public:
  static constexpr std::chrono::seconds kIntervalo{20};

  static Automacoes& instance();

  Automacoes();
  ~Automacoes();

  // Starts an automation's run; answers the new task's id.
  using Executor = std::function<base::Tarefa<std::string>(const Automacao&)>;
  // Whether an automation may run now.
  using Portao = std::function<bool(const Automacao&)>;

  Executor executor;
  Portao portao;
  std::string idAparelho;
  std::function<base::Tarefa<void>()> sincronizarConta;

  std::vector<Automacao> lista;

  // Keeps the collaborators, loads the automations and starts the due timer.
  base::Tarefa<void> carregar(Executor executor, Portao portao, std::string idAparelho,
                              std::function<base::Tarefa<void>()> sincronizarConta);
  // Runs the automations that came due and the gate lets through.
  base::Tarefa<void> verificarVencidas();
  // Stops the due timer and waits for the pending save.
  base::Tarefa<void> encerrar();
  bool relogioAndando() const { return relogio_ != nullptr; }

  // ---- the account's copy (automacoes_da_conta.cpp) ----
  // The store of the "enabled here" marks, handed in by start-up.
  void usar(Store& store);
  void soltar() { store_.soltar(); }
  // Ids deleted here that the account still has to hear of, with their revision.
  std::map<std::string, std::int64_t> apagadas;
  // Every automation for the service, and a deletion record for each deleted one.
  nlohmann::json paraSincronia() const;
  // Merges the account's automations of this device; the ids whose run-now
  // request is newer than the last one taken (now taken).
  std::vector<std::string> aplicarSincronia(const nlohmann::json& lista, const std::string& idDoAparelho);
  // An automation from the account runs on this computer only once the person
  // enabled it here. False when it did not run.
  base::Tarefa<bool> executarAgora(std::string id);
  bool ligadaAqui(const std::string& id) const;
  base::Tarefa<void> ligarAqui(std::string id, bool ligada);

private:
  base::Tarefa<void> relogio(base::Cancelamento parar);

  Store& store() const;
  StoreEntregue store_{"Automacoes"};
  std::unique_ptr<base::EscopoDeTarefas> relogio_;
  std::optional<base::Cancelamento> pararRelogio_;
};

} // namespace zerezi
