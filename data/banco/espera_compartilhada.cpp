#include "data/banco/espera_compartilhada.hpp"

#include <algorithm>
#include <utility>

namespace zerezi::banco {

namespace detalhe {

namespace {
gboolean retomar(gpointer dado) {
  auto* a = static_cast<Aguardo*>(dado);
  g_source_unref(std::exchange(a->fonte, nullptr));
  a->h.resume();
  return G_SOURCE_REMOVE;
}
} // namespace

void Aguardo::agendar() {
  liberado = true;
  fonte = g_idle_source_new();
  g_source_set_priority(fonte, G_PRIORITY_DEFAULT);
  g_source_set_callback(fonte, retomar, this, nullptr);
  g_source_attach(fonte, g_main_context_default());
}

void Aguardo::cancelarAgendamento() noexcept {
  if (!fonte) return;
  g_source_destroy(fonte);
  g_source_unref(std::exchange(fonte, nullptr));
}

} // namespace detalhe

// ---- Sinal ----

void Sinal::disparar() {
  if (disparado_) return;
  disparado_ = true;
  for (auto* a : std::exchange(fila_, {})) a->agendar();
}

Sinal::Espera::~Espera() {
  if (naFila_ && !a_.liberado) s_.fila_.remove(&a_);
  a_.cancelarAgendamento();
}

void Sinal::Espera::await_suspend(std::coroutine_handle<> h) {
  a_.h = h;
  naFila_ = true;
  s_.fila_.push_back(&a_);
}

// ---- Fila ----

Fila::Vez& Fila::Vez::operator=(Vez&& o) noexcept {
  if (this != &o) {
    soltar();
    f_ = std::exchange(o.f_, nullptr);
  }
  return *this;
}

void Fila::Vez::soltar() noexcept {
  if (auto* f = std::exchange(f_, nullptr)) f->liberar();
}

void Fila::liberar() noexcept {
  if (fila_.empty()) {
    ocupada_ = false;
    return;
  }
  // The turn passes straight to the next waiter: nobody can slip in between.
  auto* a = fila_.front();
  fila_.pop_front();
  a->agendar();
}

bool Fila::Espera::await_ready() noexcept {
  if (f_.ocupada_) return false;
  f_.ocupada_ = true;
  entregue_ = true;
  return true;
}

void Fila::Espera::await_suspend(std::coroutine_handle<> h) {
  a_.h = h;
  naFila_ = true;
  f_.fila_.push_back(&a_);
}

Fila::Vez Fila::Espera::await_resume() noexcept {
  entregue_ = true;
  return Vez(&f_);
}

Fila::Espera::~Espera() {
  if (entregue_) return;
  if (!naFila_) return;
  if (!a_.liberado) {
    f_.fila_.remove(&a_);
    return;
  }
  // Handed the turn but destroyed before resuming: pass it on.
  a_.cancelarAgendamento();
  f_.liberar();
}

} // namespace zerezi::banco
