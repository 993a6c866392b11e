#pragma once
// This computer as a device of the account: its stable id, the session it
// reports every 45 s, push notices, the unread count and usage reports.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class Conversation;

// A long-task notice's link as the account's other devices can open it: the
// first "/<local id>" of a conversation that has a server copy becomes
// "/<server id>" (the first such conversation in `conversas` wins).
std::string linkDoAvisoParaAConta(const std::vector<Conversation>& conversas, std::string link);

class AparelhoDaConta : public FamiliaDoEstado<AparelhoDaConta> {
public:
  static constexpr std::chrono::seconds kIntervaloDoBatimento{45};

  AparelhoDaConta();
  ~AparelhoDaConta();

  // Created once, shared by concurrent callers, kept in `id_aparelho`.
  base::Tarefa<std::string> garantirIdAparelho();
  // With an account loaded: reports the device session, then starts what
  // hangs on it. The first one starts the heartbeat.
  base::Tarefa<void> registrarAparelho(bool sincronizarAutomacoes = true);
  bool batimentoLigado() const;
  // Shutdown stops the heartbeat.
  void _pararBatimento();
  void _ligarPush();
  base::Tarefa<void> atualizarNaoLidas();

  // Usage reports; failures are dropped.
  base::Tarefa<void> contarUsoDaIaLocal(std::int64_t tokensEntrada, std::int64_t tokensSaida);
  base::Tarefa<void> contarUsoDeRecurso();

private:
  void _agendarBatimento();

  struct Internos;
  std::unique_ptr<Internos> internos_;
};

// The family inside the one state, for callers that include only this header.
AparelhoDaConta& aparelhoDaConta(AppState& estado);
const AparelhoDaConta& aparelhoDaConta(const AppState& estado);

} // namespace zerezi
