#pragma once
// Method channels over the standard codec.
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "motor/codec.hpp"
#include "motor/mensageiro.hpp"

namespace motor {

// The pending answer of one call; exactly one of the three is sent.
class RespostaPendente {
public:
  RespostaPendente() = default;
  explicit RespostaPendente(RespostaBinaria r) : r_(std::move(r)) {}
  RespostaPendente(RespostaPendente&&) noexcept = default;
  RespostaPendente& operator=(RespostaPendente&&) noexcept = default;

  void sucesso(Valor v = {});
  void erro(std::string codigo, std::string mensagem, Valor detalhes = {});
  void naoImplementado();
  void enviar(const Resposta& resposta);
  bool pendente() const { return r_.pendente(); }

private:
  RespostaBinaria r_;
};

class CanalDeMetodo {
public:
  using Tratador = std::function<void(ChamadaDeMetodo chamada, RespostaPendente resposta)>;
  using AoResponder = std::function<void(Resposta resposta)>;

  CanalDeMetodo(Mensageiro mensageiro, std::string nome);
  // Removes the handler this channel installed; replies still in flight are dropped.
  ~CanalDeMetodo();
  CanalDeMetodo(const CanalDeMetodo&) = delete;
  CanalDeMetodo& operator=(const CanalDeMetodo&) = delete;

  const std::string& nome() const { return nome_; }
  void definirTratador(Tratador tratador);
  void invocar(std::string metodo, Valor argumento, AoResponder aoResponder = {});

  // `co_await canal.chamar(...)` inside a task; a frame destroyed while it
  // waits is never resumed. The channel must outlive the wait.
  class Espera;
  Espera chamar(std::string metodo, Valor argumento);

private:
  Mensageiro mensageiro_;
  std::string nome_;
  bool instalouTratador_ = false;
  std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};

class CanalDeMetodo::Espera {
public:
  Espera(CanalDeMetodo& canal, std::string metodo, Valor argumento)
      : canal_(canal), metodo_(std::move(metodo)), argumento_(std::move(argumento)) {}
  Espera(const Espera&) = delete;
  ~Espera() { estado_->vivo = false; }

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    estado_->h = h;
    canal_.invocar(std::move(metodo_), std::move(argumento_), [e = estado_](Resposta r) {
      if (!e->vivo) return;
      e->resposta = std::move(r);
      e->h.resume();
    });
  }
  Resposta await_resume() { return std::move(*estado_->resposta); }

private:
  struct Estado {
    std::coroutine_handle<> h;
    std::optional<Resposta> resposta;
    bool vivo = true;
  };
  CanalDeMetodo& canal_;
  std::string metodo_;
  Valor argumento_;
  std::shared_ptr<Estado> estado_ = std::make_shared<Estado>();
};

inline CanalDeMetodo::Espera CanalDeMetodo::chamar(std::string metodo, Valor argumento) {
  return Espera(*this, std::move(metodo), std::move(argumento));
}

} // namespace motor
