#pragma once
// What the application state keeps of the prompt queues.
#include <map>
#include <string>
#include <vector>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"
#include "core/filas/estado_filas_prompts.hpp"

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

  // ---- queues shared between devices (filas_compartilhadas.cpp) ----
  // Started after every device registration.
  void iniciarFilasCompartilhadas();
  // The account's event stream reports a change of the shared queue `id`.
  base::Tarefa<void> _filaMudouPeloEvento(std::string id);
};

} // namespace zerezi
