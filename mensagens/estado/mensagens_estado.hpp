#pragma once
// The messaging inbox state of the main process.
#include "base/ouvivel.hpp"

namespace zerezi {

class MensagensEstado : public base::Ouvivel {
public:
  static MensagensEstado& instance();
  // Starts the inbox state (its account and polling arrive with the inbox).
  void ligar();
  bool ligado() const { return ligado_; }

private:
  bool ligado_ = false;
};

} // namespace zerezi
