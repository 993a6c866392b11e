#pragma once
// Zones: context values that follow asynchronous work.
//
// A zone binds keys to values and hangs on an enclosing zone. Every task
// (base::Tarefa) keeps the zone that was current when it was created and
// makes it current again each time it resumes, whichever wait woke it; when
// it suspends it gives back the zone of whoever resumed it. Work handed to a
// worker thread runs in the zone of the task that handed it over. So a value
// bound when a turn starts is seen by everything the turn starts, however
// late it runs, and never by a task created elsewhere.
#include <memory>
#include <utility>

namespace base {

class Zona final : public std::enable_shared_from_this<Zona> {
public:
  Zona(std::shared_ptr<const Zona> pai, const void* chave, std::shared_ptr<const void> valor)
      : pai_(std::move(pai)), chave_(chave), valor_(std::move(valor)) {}

  // The value of the nearest zone, this one first, that binds the key.
  const void* procurar(const void* chave) const noexcept;

private:
  std::shared_ptr<const Zona> pai_;
  const void* chave_;
  std::shared_ptr<const void> valor_;
};

// The zone of the work running on this thread now; null outside every zone.
const Zona* zonaAtual() noexcept;
std::shared_ptr<const Zona> capturarZona();
// Makes `z` current and answers the zone that was.
const Zona* trocarZonaAtual(const Zona* z) noexcept;

// Makes a zone current on this thread for its lifetime.
class NaZona {
public:
  explicit NaZona(std::shared_ptr<const Zona> zona) : zona_(std::move(zona)), anterior_(trocarZonaAtual(zona_.get())) {}
  ~NaZona() { trocarZonaAtual(anterior_); }
  NaZona(const NaZona&) = delete;
  NaZona& operator=(const NaZona&) = delete;

private:
  std::shared_ptr<const Zona> zona_;
  const Zona* anterior_;
};

// A key's address is its identity: whoever does not hold the key object can
// neither read nor bind its value.
template <typename T>
class ChaveDeZona {
public:
  ChaveDeZona() = default;
  ChaveDeZona(const ChaveDeZona&) = delete;
  ChaveDeZona& operator=(const ChaveDeZona&) = delete;

  // The value bound by the nearest enclosing zone, or null.
  const T* ler() const noexcept {
    const Zona* z = zonaAtual();
    return z ? static_cast<const T*>(z->procurar(this)) : nullptr;
  }
  // A zone inside the current one that binds this key to `valor`.
  std::shared_ptr<const Zona> com(T valor) const {
    return std::make_shared<const Zona>(capturarZona(), this, std::make_shared<const T>(std::move(valor)));
  }
};

// Calls `criar` (which gives a task) inside `zona`: the task is created
// there, so it and whatever it starts run there. Keep `criar`'s captures
// alive for as long as the task runs.
template <typename F>
auto criarNaZona(std::shared_ptr<const Zona> zona, F& criar) -> decltype(criar()) {
  NaZona dentro(std::move(zona));
  return criar();
}

} // namespace base
