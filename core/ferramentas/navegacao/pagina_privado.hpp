#pragma once
// What the page fence and the page reader share inside core/ferramentas.
#include <chrono>

#include <glib.h>

#include "base/cancelamento.hpp"

typedef struct _GInetAddress GInetAddress;

// Only the test build defines this: its tests serve pages on loopback and
// admit exact "address:port" pairs. In the product the reference stays null.
extern "C" bool zerezi_cerca_admite_em_teste(const char* enderecoComPorta) __attribute__((weak, visibility("default")));

namespace zerezi::pagina {

// Whether a test admitted this resolved address and port; never in the product.
bool admitidoEmTeste(GInetAddress* endereco, int porta);

// Cancels a token when its time runs out; removed with itself.
class Prazo {
public:
  Prazo(std::chrono::milliseconds limite, base::Cancelamento alvo) : alvo_(std::move(alvo)) {
    id_ = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(limite.count()), &Prazo::vencer, this, nullptr);
  }
  ~Prazo() {
    if (id_) g_source_remove(id_);
  }
  Prazo(const Prazo&) = delete;
  Prazo& operator=(const Prazo&) = delete;
  bool esgotado() const noexcept { return esgotado_; }

private:
  static gboolean vencer(gpointer p) {
    auto* self = static_cast<Prazo*>(p);
    self->esgotado_ = true;
    self->id_ = 0;
    self->alvo_.cancelar();
    return G_SOURCE_REMOVE;
  }
  base::Cancelamento alvo_;
  guint id_ = 0;
  bool esgotado_ = false;
};

inline constexpr std::chrono::seconds kPrazoDoNome{5};
inline constexpr std::chrono::seconds kPrazoDaConexao{10};
inline constexpr std::chrono::seconds kPrazoDoCabecalho{30};
inline constexpr std::chrono::seconds kPrazoDoCorpo{15};
inline constexpr std::size_t kMaximoDoCorpo = 2097152;
inline constexpr std::size_t kMaximoDoTexto = 60000;

} // namespace zerezi::pagina
