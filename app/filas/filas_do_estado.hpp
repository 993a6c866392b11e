#pragma once
// What the application state keeps of the prompt queues.
#include <map>
#include <string>
#include <vector>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class Message;

class FilasDoEstado : public FamiliaDoEstado<FilasDoEstado> {
public:
  FilasDoEstado();
  ~FilasDoEstado();

  // Queued messages per conversation, and why a queue stopped.
  std::map<std::string, std::vector<Message>> filas;
  std::map<std::string, std::string> motivosDeParada;

  const std::vector<Message>& filaDe(const std::string& id) const;
  // Not empty and not stopped.
  bool _temFilaAndando(const std::string& id) const;
  // Clears every queue's state (shutdown).
  void limparFilas();
};

} // namespace zerezi
