#pragma once
// What the application state does for another device of the account that
// drives this computer through the account service: the 2-second poll, one
// sealed operation at a time, and the handlers of the operations other than
// the parallel ones (ParalelasNoApp).
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

struct Canal;
struct Projeto;
class ClienteSftp;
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
  // How long an SSH project's SFTP channel may take to open, and an
  // operation on it to answer; tests shorten them.
  struct PrazosDoCanal {
    std::chrono::milliseconds sftp{10000};
    std::chrono::milliseconds operacao{20000};
  };
  PrazosDoCanal _prazosDoCanal;
  // Rounds run so far (each tick that found no round in progress).
  int _rodadasDoCanal() const;

  CanalDoExecutor();
  ~CanalDoExecutor();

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

private:
  // The dispatch table: the handler of the operation `nome`.
  base::Tarefa<nlohmann::ordered_json> _despacharDoCanal(ZiVidu& cliente, Canal canal, nlohmann::ordered_json envelope,
                                                         std::string operacaoId, std::string nome,
                                                         nlohmann::ordered_json payload, Conversation conversa,
                                                         Projeto projeto, ClienteSsh* ssh, ClienteSftp* sftp,
                                                         std::string chaveDoDono);
  // The timer, the round in progress and the ids already answered per pairing.
  struct EstadoDoCanal;
  std::unique_ptr<EstadoDoCanal> canal_;
};

CanalDoExecutor& canalDoExecutor(AppState& estado);
const CanalDoExecutor& canalDoExecutor(const AppState& estado);

} // namespace zerezi
