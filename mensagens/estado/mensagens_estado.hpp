#pragma once
// The messaging inbox state of the main process.
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class MensagensEstado : public base::Ouvivel {
public:
  static MensagensEstado& instance();
  // Starts the inbox state (its account and polling arrive with the inbox).
  void ligar();
  bool ligado() const { return ligado_; }
  // Reloads the connected messaging accounts from the service when someone
  // is signed in, and tells the listeners; a failed request changes nothing.
  base::Tarefa<void> carregar();

private:
  bool ligado_ = false;
};

} // namespace zerezi
