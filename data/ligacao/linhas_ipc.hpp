#pragma once
// One-line framing shared by both ends of the database link.
#include <chrono>
#include <cstddef>
#include <string>
#include <utility>

#include <gio/gio.h>

#include "base/tarefa.hpp"

namespace zerezi::ligacao {

// Owns one reference to a GObject.
template <typename T>
class Ref {
public:
  Ref() = default;
  explicit Ref(T* adotado) noexcept : p_(adotado) {}
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Ref& operator=(Ref&& o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Ref() {
    if (p_) g_object_unref(p_);
  }
  T* get() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

private:
  T* p_ = nullptr;
};

// The first line, without its line feed, as valid UTF-8 (malformed sequences
// replaced). Fails when the peer closes first, when `limite` bytes arrive
// without a line feed, or when `prazo` passes.
base::Tarefa<std::string> lerLinha(GInputStream* entrada, std::size_t limite, std::chrono::milliseconds prazo);

base::Tarefa<void> escreverTudo(GOutputStream* saida, std::string bytes);

base::Tarefa<void> fecharConexao(GIOStream* conexao);

[[noreturn]] void lancarErroGio(GError* erro, const std::string& contexto);

} // namespace zerezi::ligacao
