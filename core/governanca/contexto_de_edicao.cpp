#include "core/governanca/contexto_de_edicao.hpp"

#include "core/governanca/edicao_encerrada.hpp"

namespace zerezi {
namespace {
const base::ChaveDeZona<base::Cancelamento> kChaveDoContextoDeEdicao;

std::optional<base::Cancelamento>& edicaoGlobal() {
  static std::optional<base::Cancelamento> c;
  return c;
}
} // namespace

std::optional<base::Cancelamento> ContextoDeEdicao::cancelamentoAtual() {
  if (const auto* c = kChaveDoContextoDeEdicao.ler()) return *c;
  return edicaoGlobal();
}

base::Cancelamento ContextoDeEdicao::cancelamento() { return cancelamentoAtual().value_or(base::Cancelamento()); }

void ContextoDeEdicao::conferir() {
  if (auto c = cancelamentoAtual(); c && c->cancelado()) throw EdicaoEncerrada();
}

std::shared_ptr<const base::Zona> ContextoDeEdicao::zonaCom(base::Cancelamento token) {
  return kChaveDoContextoDeEdicao.com(std::move(token));
}

void ContextoDeEdicao::definirCancelamento(base::Cancelamento token) { edicaoGlobal() = std::move(token); }
void ContextoDeEdicao::limpar() { edicaoGlobal().reset(); }

} // namespace zerezi
