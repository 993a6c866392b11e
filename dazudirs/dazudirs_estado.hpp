#pragma once
// The companion state, its integrations and the missions it gives its
// automations.
#include <cstdint>
#include <functional>
#include <map>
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

  // The legacy conversation was already merged at this revision or later.
  bool legadoJaJuntado(const std::string& conversaId, std::int64_t revisao) const;
  // The account's copy of a companion conversation arrived under this id.
  void conversaDaContaChegou(const std::string& conversaId);

  std::set<std::string> pausadas;
  // Legacy companion conversations merged: id → revision recorded at the merge.
  std::map<std::string, std::int64_t> legadosJuntados;
  // The companion's conversation, as the account last named it.
  std::string conversaDaConta;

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
