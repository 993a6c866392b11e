#pragma once
// What the application state keeps of background tasks, delegated workers,
// long missions and the executor channel.
#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"
#include "core/tarefas/tarefa.hpp"
#include "core/tarefas/trabalho_na_lista.hpp"

namespace zerezi {

class TrabalhoEmSegundoPlano : public FamiliaDoEstado<TrabalhoEmSegundoPlano> {
public:
  // Marks the messages a previous run left in progress as interrupted and
  // saves them.
  base::Tarefa<void> recuperarExecucoesInterrompidas();
  // Conversation id -> work, from the running and failed tasks.
  std::map<std::string, TrabalhoNaLista> trabalhoDeTarefasNaLista() const;
  // Conversations with running sessions or moving queues.
  int quantidadeConversasComTrabalhoAtivo() const;
  base::Tarefa<bool> aceitarPareamentoExecutor(std::string conversa, std::string pareamento, std::string segredo);
  void _aoMudarMissoesLongas();
  void _recuperarMissoesLongas();
  void _registrarExecutoresDeHook();
  base::Tarefa<void> _aoTerminarTarefaDaMissao(Tarefa tarefa);

  // ---- the worker hooks the task registry gets at boot ----
  base::Tarefa<void> _executarTrabalhador(Tarefa tarefa);
  base::Tarefa<void> _orientarTrabalhador(Tarefa tarefa, std::string texto);
  // A turn of a worker's child conversation ended ("completed", "cancelled"
  // or "failed") having spent `tokens`: the worker ends with its answer and
  // the turn's error, unless guidance waits or its budget is spent (it pauses).
  void _aoTerminarTurnoDaFilha(const std::string& conversaId, const std::string& status, const std::string& resposta,
                               const std::string& erro, std::int64_t tokens);
  base::Tarefa<void> _retomarTrabalhador(Tarefa tarefa);
  // Stops the child conversation, waits for it and marks it paused.
  base::Tarefa<bool> _pausarTrabalhador(Tarefa tarefa);
  // Drops the child's queue, stops it and marks it cancelled.
  base::Tarefa<void> _cancelarTrabalhador(Tarefa tarefa);
  // The delegating conversation as JSON; raises when it is gone.
  base::Tarefa<nlohmann::json> _fotografarDelegacao(std::string id);

private:
  base::EscopoDeTarefas semSeguir_;
  base::Tarefa<void> _pararFilha(const std::string& filha);
  base::Tarefa<void> _marcarFilha(std::string filha, std::string estado);
};

// The family inside the one state, for callers that include only this header.
TrabalhoEmSegundoPlano& trabalhoEmSegundoPlano(AppState& estado);
const TrabalhoEmSegundoPlano& trabalhoEmSegundoPlano(const AppState& estado);

} // namespace zerezi
