#pragma once
// What the application state keeps of the prompt queues.
#include <map>
#include <string>
#include <vector>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"
#include "core/filas/estado_filas_prompts.hpp"

namespace zerezi {

class Message;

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

  // ---- queues shared between devices (filas_compartilhadas.cpp) ----
  // Started after every device registration.
  void iniciarFilasCompartilhadas();
  // The account's event stream reports a change of the shared queue `id`.
  base::Tarefa<void> _filaMudouPeloEvento(std::string id);
};

} // namespace zerezi
