#pragma once
// Two waits on the main loop that the database needs: a signal that many
// tasks await (a shared result), and a first-come-first-served turn on the
// connection. Waiters resume from an idle source, never nested in the call
// that released them; a destroyed waiter unhooks itself.
#include <coroutine>
#include <cstddef>
#include <list>

#include <glib.h>

namespace zerezi::banco {

namespace detalhe {

struct Aguardo {
  std::coroutine_handle<> h;
  GSource* fonte = nullptr;
  bool liberado = false;
  void agendar();
  void cancelarAgendamento() noexcept;
};

} // namespace detalhe

// Fires once; whoever awaits afterwards goes on at once.
class Sinal {
public:
  Sinal() = default;
  Sinal(const Sinal&) = delete;
  Sinal& operator=(const Sinal&) = delete;

  void disparar();
  bool disparado() const noexcept { return disparado_; }

  class Espera {
  public:
    explicit Espera(Sinal& s) : s_(s) {}
    ~Espera();
    Espera(const Espera&) = delete;
    Espera& operator=(const Espera&) = delete;
    bool await_ready() const noexcept { return s_.disparado_; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}

  private:
    Sinal& s_;
    detalhe::Aguardo a_;
    bool naFila_ = false;
  };
  Espera esperar() { return Espera(*this); }

private:
  friend class Espera;
  bool disparado_ = false;
  std::list<detalhe::Aguardo*> fila_;
};

// An exclusive turn, handed out in the order asked for.
class Fila {
public:
  Fila() = default;
  Fila(const Fila&) = delete;
  Fila& operator=(const Fila&) = delete;

  // Holds the turn while alive.
  class Vez {
  public:
    Vez() = default;
    explicit Vez(Fila* f) : f_(f) {}
    Vez(Vez&& o) noexcept : f_(o.f_) { o.f_ = nullptr; }
    Vez& operator=(Vez&& o) noexcept;
    ~Vez() { soltar(); }
    void soltar() noexcept;

  private:
    Fila* f_ = nullptr;
  };

  class Espera {
  public:
    explicit Espera(Fila& f) : f_(f) {}
    ~Espera();
    Espera(const Espera&) = delete;
    Espera& operator=(const Espera&) = delete;
    bool await_ready() noexcept;
    void await_suspend(std::coroutine_handle<> h);
    Vez await_resume() noexcept;

  private:
    Fila& f_;
    detalhe::Aguardo a_;
    bool naFila_ = false;
    bool entregue_ = false;
  };
  Espera vez() { return Espera(*this); }

  bool ocupada() const noexcept { return ocupada_; }

private:
  friend class Vez;
  friend class Espera;
  void liberar() noexcept;
  bool ocupada_ = false;
  std::list<detalhe::Aguardo*> fila_;
};

} // namespace zerezi::banco
