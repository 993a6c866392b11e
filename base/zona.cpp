#include "base/zona.hpp"

namespace base {
namespace {
thread_local const Zona* tAtual = nullptr;
} // namespace

const void* Zona::procurar(const void* chave) const noexcept {
  for (const Zona* z = this; z; z = z->pai_.get())
    if (z->chave_ == chave) return z->valor_.get();
  return nullptr;
}

const Zona* zonaAtual() noexcept { return tAtual; }

std::shared_ptr<const Zona> capturarZona() { return tAtual ? tAtual->shared_from_this() : nullptr; }

const Zona* trocarZonaAtual(const Zona* z) noexcept { return std::exchange(tAtual, z); }

} // namespace base
