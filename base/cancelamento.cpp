#include "base/cancelamento.hpp"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>
#include <gio/gio.h>

namespace base {
namespace detalhe {

struct EstadoDeCancelamento {
  std::atomic<bool> cancelado{false};
  std::mutex mutex;
  std::map<std::uint64_t, std::function<void()>> aoCancelar;
  std::uint64_t proximoId = 1;
  GCancellable* gio = nullptr;
  // A child's registration on its parent, dropped with the child so that a
  // long-lived parent does not collect callbacks of dead children.
  Inscricao noPai;

  ~EstadoDeCancelamento() {
    if (gio) g_object_unref(gio);
  }
};

namespace {

void cancelarEstado(EstadoDeCancelamento& e) {
  std::map<std::uint64_t, std::function<void()>> chamadas;
  GCancellable* gio = nullptr;
  {
    std::lock_guard trava(e.mutex);
    if (e.cancelado.exchange(true)) return;
    chamadas.swap(e.aoCancelar);
    if (e.gio) gio = G_CANCELLABLE(g_object_ref(e.gio));
  }
  // Outside the lock: handlers may register, unregister or cancel children.
  if (gio) {
    g_cancellable_cancel(gio);
    g_object_unref(gio);
  }
  for (auto& [id, fn] : chamadas) {
    try {
      fn();
    } catch (const std::exception& ex) {
      g_warning("a cancel callback failed: %s", ex.what());
    } catch (...) {
      g_warning("a cancel callback failed");
    }
  }
}

} // namespace
} // namespace detalhe

Inscricao::Inscricao(Inscricao&& o) noexcept
    : estado_(std::move(o.estado_)), id_(std::exchange(o.id_, 0)) {}

Inscricao& Inscricao::operator=(Inscricao&& o) noexcept {
  if (this != &o) {
    desfazer();
    estado_ = std::move(o.estado_);
    id_ = std::exchange(o.id_, 0);
  }
  return *this;
}

Inscricao::~Inscricao() { desfazer(); }

void Inscricao::desfazer() noexcept {
  if (id_ == 0) return;
  if (auto e = estado_.lock()) {
    std::function<void()> removida;
    {
      std::lock_guard trava(e->mutex);
      auto it = e->aoCancelar.find(id_);
      if (it != e->aoCancelar.end()) {
        removida = std::move(it->second);
        e->aoCancelar.erase(it);
      }
    }
    // The callback's captures die here, outside the lock: they may hold a
    // child token whose own teardown takes this lock.
  }
  estado_.reset();
  id_ = 0;
}

Cancelamento::Cancelamento() : estado_(std::make_shared<detalhe::EstadoDeCancelamento>()) {}

void Cancelamento::cancelar() const { detalhe::cancelarEstado(*estado_); }

bool Cancelamento::cancelado() const noexcept { return estado_->cancelado.load(); }

Cancelamento Cancelamento::filho() const {
  auto filho = std::make_shared<detalhe::EstadoDeCancelamento>();
  std::weak_ptr<detalhe::EstadoDeCancelamento> fraco = filho;
  filho->noPai = aoCancelar([fraco] {
    if (auto f = fraco.lock()) detalhe::cancelarEstado(*f);
  });
  return Cancelamento(std::move(filho));
}

Inscricao Cancelamento::aoCancelar(std::function<void()> fn) const {
  {
    std::lock_guard trava(estado_->mutex);
    if (!estado_->cancelado.load()) {
      std::uint64_t id = estado_->proximoId++;
      estado_->aoCancelar.emplace(id, std::move(fn));
      return Inscricao(estado_, id);
    }
  }
  fn();
  return {};
}

GCancellable* Cancelamento::gio() const {
  std::lock_guard trava(estado_->mutex);
  if (!estado_->gio) {
    estado_->gio = g_cancellable_new();
    // A fresh cancellable has no handlers, so cancelling it under the lock is safe.
    if (estado_->cancelado.load()) g_cancellable_cancel(estado_->gio);
  }
  return estado_->gio;
}

} // namespace base
