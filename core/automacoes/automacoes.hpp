#pragma once
// Scheduled prompts: each runs as an agent worker when it comes due.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"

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
};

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

private:
  base::Tarefa<void> relogio(base::Cancelamento parar);

  std::unique_ptr<base::EscopoDeTarefas> relogio_;
  std::optional<base::Cancelamento> pararRelogio_;
};

} // namespace zerezi
