#pragma once
// What the application state does for another device of the account that
// drives this computer through the account service: the 2-second poll, one
// sealed operation at a time, and the handlers of the operations other than
// the parallel ones (ParalelasNoApp).
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

struct Canal;
struct Projeto;
class ClienteSsh;
class Conversation;
class ZiVidu;

class CanalDoExecutor : public FamiliaDoEstado<CanalDoExecutor> {
public:
  // ---- the channel (app/tarefas/canal_executor.cpp) ----
  // Starts the 2-second poll once per process; later calls do nothing.
  void _iniciarCanalExecutor();
  // One poll round; never raises.
  base::Tarefa<void> _consultarCanalExecutor();
  // Opens, checks, runs and answers one operation of `canal`, pinned to the
  // owner key the round began with.
  base::Tarefa<void> _executarTarefaDoCanal(ZiVidu& cliente, Canal canal, nlohmann::ordered_json envelope,
                                            std::string chaveDoDono);
  // True while the signed-in account is still the one of `chaveDoDono`.
  bool contaViva(const std::string& chaveDoDono) const;

  // ---- projects, plans, tasks and missions (app/tarefas/operacoes_do_canal.cpp) ----
  base::Tarefa<nlohmann::ordered_json> _executarPlanoDoCanal(Conversation conversa, nlohmann::ordered_json payload);
  base::Tarefa<nlohmann::ordered_json> _estadoProjetoDoCanal(Projeto projeto, std::string conversaId, ClienteSsh* ssh);
  base::Tarefa<nlohmann::ordered_json> _controlarTarefaDoCanal(std::string conversaId, std::string tarefaId,
                                                               std::string operacao);
  base::Tarefa<nlohmann::ordered_json> _controlarMissaoDoCanal(std::string conversaId, std::string operacao,
                                                               std::string objetivo);

  // ---- review of a turn's edits (app/tarefas/revisao_pelo_canal.cpp) ----
  base::Tarefa<nlohmann::ordered_json> _revisarPeloCanal(Projeto projeto, std::string conversaId,
                                                         nlohmann::ordered_json payload,
                                                         std::function<bool()> contaViva);
};

CanalDoExecutor& canalDoExecutor(AppState& estado);
const CanalDoExecutor& canalDoExecutor(const AppState& estado);

} // namespace zerezi
