#pragma once
// What the application state keeps of the chat turns: live sessions per
// conversation and the operations other families call.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"
#include "core/tarefas/trabalho_na_lista.hpp"

namespace zerezi {

class Message;
class ProviderProfile;

// The live generation session of one conversation.
struct SessaoDeConversa {
  bool gerando = false;
  bool finalizando = false;
  bool cancelada = false;
  std::unique_ptr<Message> viva; // the answer being streamed, none when idle
  std::optional<TrabalhoNaLista> ultimoDesfecho;
};

class MotorDeTurnos : public FamiliaDoEstado<MotorDeTurnos> {
public:
  MotorDeTurnos();
  ~MotorDeTurnos();

  std::map<std::string, std::unique_ptr<SessaoDeConversa>> sessoes;
  // Failure texts the turn engine already wrote for the person.
  static std::vector<std::string>& frasesJaLegiveis();

  // The open conversation streams.
  bool streaming() const;
  void stop();
  void stopEm(const std::string& id, bool pararMissao = false);
  base::Tarefa<void> drenarPersistenciaPendente();
  base::Tarefa<void> revisarCapacidades();
  // The fallback engine, or none.
  const ProviderProfile* motorDeReserva() const;
  // The largest token estimate of one message's text among the measured ones.
  std::int64_t maiorEstimativaDeTokens() const;
};

} // namespace zerezi
