#pragma once
// What the application state keeps of the prompt queues.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"
#include "core/filas/estado_filas_prompts.hpp"
#include "core/filas/previsao_da_fila.hpp"

namespace zerezi {

class ContentPart;
class Conversation;
class Message;
enum class ResultadoEnvio;
enum class MotivoDaParada;

class FilasDoEstado : public FamiliaDoEstado<FilasDoEstado> {
public:
  FilasDoEstado();
  ~FilasDoEstado();

  // Queued messages per conversation, and why a queue stopped.
  std::map<std::string, std::vector<Message>> filas;
  std::map<std::string, std::string> motivosDeParada;
  // Timers and generation of the queue work.
  EstadoFilasPrompts estadoFilas;

  const std::vector<Message>& filaDe(const std::string& id) const;
  // Not empty and not stopped.
  bool _temFilaAndando(const std::string& id) const;
  // Clears every queue's state (shutdown).
  void limparFilas();
  // Rebuilds a conversation's queue from its stored queued messages.
  base::Tarefa<void> _restaurarFila(std::string id);

  // ---- the local queue of prompts (fila_local.cpp) ----
  // The most prompts one conversation queues.
  std::size_t filaMaxima = 15;
  // Stores a queued user message at the end of the conversation's queue.
  base::Tarefa<ResultadoEnvio> _enfileirar(Conversation conversa, std::string texto, std::vector<ContentPart> anexos);
  // A turn that could not run now waits at the head of the queue.
  base::Tarefa<void> _reenfileirarAguardandoVaga(Conversation conversa, Message mensagem);
  // Stops a non-empty queue, keeping the first reason.
  void _pausarFila(const std::string& id, MotivoDaParada motivo, const std::string& texto);
  // Starts the next prompt of every free queue that is not stopped.
  void _agendarFila();

  // ---- what the person does with a queue (controle_da_fila.cpp) ----
  // Why the queue stopped (the stored reason or error); none while it is
  // empty or running.
  std::optional<std::string> filaParadaDe(const std::string& id) const;
  // Pauses a non-empty queue; notifies.
  base::Tarefa<void> desativarFilaEm(std::string id);
  // Clears the stop, notifies and starts draining.
  base::Tarefa<void> retomarFilaEm(std::string id);
  // Off by default: a failed answer does not stop the queue.
  bool pararFilaEmErro(const std::string& id) const;
  void definirPararFilaEmErro(const std::string& id, bool valor);
  // Moves the prompt at `de` to the insertion index `para` (counted before
  // the removal) and stores the new order; false when nothing moved.
  base::Tarefa<bool> reordenarFilaEm(std::string id, std::size_t de, std::size_t para);
  // Moves a waiting prompt one place down; false when it is the last.
  base::Tarefa<bool> moverMensagemDaFilaParaBaixo(std::string id, std::string mensagemId);
  // A waiting prompt taken out of the queue and deleted; false when it is
  // no longer waiting.
  base::Tarefa<bool> removerDaFilaEm(std::string id, std::string mensagemId);
  // A waiting prompt's text rewritten (its attachments kept) and stored;
  // false for an empty text on a prompt without attachments.
  base::Tarefa<bool> editarMensagemNaFila(std::string id, std::string mensagemId, std::string texto);
  // A waiting prompt moved to the head of its queue, which resumes; the
  // answer being written is stopped. True when the prompt left at once,
  // false when it waits for that answer to end.
  base::Tarefa<bool> redirecionarMensagemDaFila(std::string id, std::string mensagemId);
  // Conversations whose queue stops on the first failed answer.
  std::set<std::string> filasQueParamEmErro;

  // ---- how long a queue takes (previsao_da_fila.cpp) ----
  // The time left for the whole queue, or until the prompt `item` ends;
  // none when there is no estimate.
  std::optional<PrevisaoDaFila> previsaoDaFila(const std::string& id,
                                               const std::optional<std::string>& item = std::nullopt);
  // Samples a finished answer (the last step of a turn); `geracao` is the
  // queue generation noted at its start.
  base::Tarefa<void> _registrarDuracaoDaFila(Conversation conversa, std::optional<Message> resposta,
                                             std::uint64_t geracao);
  void _carregarHistoricoDaFila();
  base::Tarefa<void> _salvarAmostraDaFila(AmostraDeDuracao amostra);
  EstimadorDaFila estimadorDaFila;
  // The owner whose history the estimator holds; none before the first load.
  std::optional<std::string> donoDoHistoricoDaFila;
  // Answers already sampled.
  std::set<std::string> duracoesRegistradas;

  // ---- queues shared between devices (filas_compartilhadas.cpp) ----
  // Started after every device registration.
  void iniciarFilasCompartilhadas();
  // The account's event stream reports a change of the shared queue `id`.
  base::Tarefa<void> _filaMudouPeloEvento(std::string id);
};

// The family inside the one state, for callers that include only this header.
FilasDoEstado& filasDoEstado(AppState& estado);
const FilasDoEstado& filasDoEstado(const AppState& estado);

} // namespace zerezi
