#pragma once
// The engine's message endpoint: named channels carrying encoded bytes between
// the native side and the application side. Delivery always goes through the
// main loop, never straight into the handler, so a call never re-enters its caller.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "motor/valor.hpp"

namespace motor {

// The reply of one message. Answered at most once; dropped unanswered, it
// answers with an empty message, which the caller reads as "not implemented".
class RespostaBinaria {
public:
  RespostaBinaria() = default;
  // A moved-from std::function is only "valid", so the source is emptied by hand.
  RespostaBinaria(RespostaBinaria&& outra) noexcept : entregar_(std::exchange(outra.entregar_, nullptr)) {}
  RespostaBinaria& operator=(RespostaBinaria&& outra) noexcept;
  RespostaBinaria(const RespostaBinaria&) = delete;
  RespostaBinaria& operator=(const RespostaBinaria&) = delete;
  ~RespostaBinaria();

  void responder(Bytes resposta);
  bool pendente() const { return static_cast<bool>(entregar_); }

private:
  friend class Mensageiro;
  explicit RespostaBinaria(std::function<void(Bytes)> entregar) : entregar_(std::move(entregar)) {}
  std::function<void(Bytes)> entregar_;
};

class Mensageiro {
public:
  using Tratador = std::function<void(Bytes mensagem, RespostaBinaria resposta)>;
  using AoResponder = std::function<void(Bytes resposta)>;

  Mensageiro() = default;  // an endpoint joined to nothing

  // Two endpoints joined to each other: what one sends, the other handles.
  static std::pair<Mensageiro, Mensageiro> par();

  // An empty handler removes the channel's handler.
  void definirTratador(const std::string& canal, Tratador tratador);
  bool temTratador(const std::string& canal) const;
  void enviar(const std::string& canal, Bytes mensagem, AoResponder aoResponder = {});

  bool valido() const { return static_cast<bool>(nucleo_); }

  struct Nucleo;

private:
  explicit Mensageiro(std::shared_ptr<Nucleo> n) : nucleo_(std::move(n)) {}
  std::shared_ptr<Nucleo> nucleo_;
};

} // namespace motor
