#pragma once
// The one owner of a GObject reference in the tree.
#include <utility>

#include <glib-object.h>

namespace base {

// Owns one reference to a GObject (or nothing) and drops it with itself.
template <typename T>
class ObjetoG {
public:
  ObjetoG() noexcept = default;
  // Adopts a reference the caller already holds; nullptr is allowed.
  explicit ObjetoG(T* adotado) noexcept : p_(adotado) {}
  ObjetoG(ObjetoG&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ObjetoG& operator=(ObjetoG&& o) noexcept {
    if (this != &o) reset(std::exchange(o.p_, nullptr));
    return *this;
  }
  ObjetoG(const ObjetoG&) = delete;
  ObjetoG& operator=(const ObjetoG&) = delete;
  ~ObjetoG() { reset(); }

  // A reference of its own to an object someone else owns.
  static ObjetoG referenciar(T* p) { return ObjetoG(p ? static_cast<T*>(g_object_ref(p)) : nullptr); }

  T* get() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  // Drops the reference held, then adopts `adotado`.
  void reset(T* adotado = nullptr) noexcept {
    if (T* velho = std::exchange(p_, adotado)) g_object_unref(velho);
  }
  // Hands the reference to the caller.
  [[nodiscard]] T* soltar() noexcept { return std::exchange(p_, nullptr); }

private:
  T* p_ = nullptr;
};

} // namespace base
