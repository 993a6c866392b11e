#include "llm/ciclo/limite_absoluto.hpp"

#include <glib.h>

#include "data/log_local.hpp"

namespace zerezi::detalhe {

Temporizador::Temporizador(std::chrono::milliseconds limite, std::function<void()> aoVencer)
    : aoVencer_(std::move(aoVencer)) {
  const auto ms = limite.count() < 0 ? 0 : limite.count();
  fonte_ = g_timeout_add(static_cast<guint>(ms > static_cast<long long>(G_MAXUINT) ? G_MAXUINT : ms), &Temporizador::aoDisparar, this);
}

Temporizador::~Temporizador() { parar(); }

void InterrupcaoUnica::pedir() noexcept {
  if (feito_) return;
  feito_ = true;
  try {
    if (fn_) fn_();
  } catch (...) {
    LogLocal::instance().registrarFalha("interromper_pedido_falhou");
  }
}

void Temporizador::parar() noexcept {
  if (fonte_) g_source_remove(std::exchange(fonte_, 0u));
}

int Temporizador::aoDisparar(void* dado) {
  auto* t = static_cast<Temporizador*>(dado);
  t->fonte_ = 0;
  if (t->aoVencer_) t->aoVencer_();
  return G_SOURCE_REMOVE;
}

} // namespace zerezi::detalhe
