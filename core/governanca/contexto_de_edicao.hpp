#pragma once
// The edit context of the running tool work: its cancellation, a zone value
// bound by the turn engine, so each turn's tool calls see their own.
#include <memory>
#include <optional>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class ContextoDeEdicao {
public:
  // Cancelled when the running turn's tool work is shut down; a token that
  // never fires outside any edit context.
  static base::Cancelamento cancelamento();
  static std::optional<base::Cancelamento> cancelamentoAtual();
  // Fails with EdicaoEncerrada once the current edit context has ended.
  static void conferir();
  // Runs the body in an edit context ended by `token`.
  static std::shared_ptr<const base::Zona> zonaCom(base::Cancelamento token);
  template <typename F>
  static auto rodar(base::Cancelamento token, F corpo) -> decltype(corpo()) {
    return base::rodarNaZona(zonaCom(std::move(token)), std::move(corpo));
  }
  // A process-wide fallback for work outside any zone.
  static void definirCancelamento(base::Cancelamento token);
  static void limpar();
};

} // namespace zerezi
