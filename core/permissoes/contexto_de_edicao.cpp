#include "core/permissoes/contexto_de_edicao.hpp"

#include <chrono>

namespace zerezi {
namespace {
const base::ChaveDeZona<ContextoDeEdicao> kChaveDoContextoDeEdicao;

std::optional<base::Cancelamento>& edicaoGlobal() {
  static std::optional<base::Cancelamento> c;
  return c;
}

// A run bound only to a token may go on until the token fires.
ContextoDeEdicao contextoDoToken(base::Cancelamento token) {
  return ContextoDeEdicao{[token] {
                            if (token.cancelado()) throw EdicaoEncerrada();
                          },
                          token};
}
} // namespace

std::optional<ContextoDeEdicao> ContextoDeEdicao::_atual() {
  if (const auto* c = kChaveDoContextoDeEdicao.ler()) return *c;
  if (const auto& g = edicaoGlobal()) return contextoDoToken(*g);
  return std::nullopt;
}

std::optional<base::Cancelamento> ContextoDeEdicao::cancelamentoAtual() {
  if (const auto* c = kChaveDoContextoDeEdicao.ler()) return c->encerramento;
  return edicaoGlobal();
}

base::Cancelamento ContextoDeEdicao::cancelamento() { return cancelamentoAtual().value_or(base::Cancelamento()); }

void ContextoDeEdicao::conferir() {
  if (const auto* c = kChaveDoContextoDeEdicao.ler()) {
    if (c->validar) c->validar();
    return;
  }
  if (const auto& g = edicaoGlobal(); g && g->cancelado()) throw EdicaoEncerrada();
}

base::Tarefa<void> ContextoDeEdicao::esperarFim(base::Cancelamento fim) {
  while (!fim.cancelado()) {
    try {
      co_await base::esperar(std::chrono::hours(1), fim);
    } catch (const base::TarefaCancelada&) {
      // The token fired: the loop's test ends the wait.
    }
  }
}

std::shared_ptr<const base::Zona> ContextoDeEdicao::zonaCom(base::Cancelamento token) {
  return zonaCom(contextoDoToken(std::move(token)));
}

std::shared_ptr<const base::Zona> ContextoDeEdicao::zonaCom(ContextoDeEdicao contexto) {
  return kChaveDoContextoDeEdicao.com(std::move(contexto));
}

void ContextoDeEdicao::definirCancelamento(base::Cancelamento token) { edicaoGlobal() = std::move(token); }
void ContextoDeEdicao::limpar() { edicaoGlobal().reset(); }

} // namespace zerezi
