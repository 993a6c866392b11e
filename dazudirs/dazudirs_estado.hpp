#pragma once
// The companion state, its integrations and the missions it gives its
// automations.
#include <functional>
#include <set>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

struct Automacao;
struct Tarefa;

class DazudirsEstado : public base::Ouvivel {
public:
  static DazudirsEstado& instance();

  void ligar();
  bool ligado() const { return ligado_; }
  // A companion routine may run while its companion is not paused.
  bool podeExecutarRotina(const Automacao& automacao) const;
  // Reports the end of a routine's task (to the service, once it is there).
  base::Tarefa<void> finalizarTarefaDaRotina(const Tarefa& tarefa);

  std::set<std::string> pausadas;

private:
  bool ligado_ = false;
};

class IntegracoesDasDazudirs {
public:
  // The function that opens a companion's page by id.
  static void registrar(std::function<void(std::string)> abrirDazudir);
  // Opens the page through it; false while none is registered.
  static bool abrir(const std::string& dazudirId);
};

class MissoesDaDazudir {
public:
  // The instruction an automation's run is started with.
  static std::string instrucao(const Automacao& automacao);
};

} // namespace zerezi
