#pragma once
// One turn in a line of work that must not overlap: it waits for the turn
// taken before it, and ends the moment it goes out of scope, failed or not.
#include <memory>
#include <utility>

#include "base/sinal.hpp"
#include "base/tarefa.hpp"

namespace base {

class VezNaFila {
public:
  // `ultima` is the owner's end of the line: this turn becomes it.
  explicit VezNaFila(std::shared_ptr<Sinal>& ultima)
      : anterior_(std::exchange(ultima, std::make_shared<Sinal>())), minha_(ultima) {}
  ~VezNaFila() { minha_->disparar(); }
  VezNaFila(const VezNaFila&) = delete;
  VezNaFila& operator=(const VezNaFila&) = delete;

  Tarefa<void> esperar() {
    if (anterior_) co_await anterior_->esperar();
    anterior_.reset();
  }

private:
  std::shared_ptr<Sinal> anterior_;
  std::shared_ptr<Sinal> minha_;
};

} // namespace base
