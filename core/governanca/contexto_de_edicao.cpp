#include "core/governanca/contexto_de_edicao.hpp"

#include <optional>

namespace zerezi {
namespace {
std::optional<base::Cancelamento>& atual() {
  static std::optional<base::Cancelamento> c;
  return c;
}
} // namespace

base::Cancelamento ContextoDeEdicao::cancelamento() { return atual() ? *atual() : base::Cancelamento(); }
void ContextoDeEdicao::definirCancelamento(base::Cancelamento token) { atual() = std::move(token); }
void ContextoDeEdicao::limpar() { atual().reset(); }

} // namespace zerezi
