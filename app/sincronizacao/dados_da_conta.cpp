#include "app/sincronizacao/dados_da_conta.hpp"

#include "app/estado/app_state.hpp"
#include "data/banco/db.hpp"

namespace zerezi {

struct DadosDaConta::Internos {};

DadosDaConta::DadosDaConta() : internos_(std::make_unique<Internos>()) {}
DadosDaConta::~DadosDaConta() = default;

base::Tarefa<int> DadosDaConta::sincronizarMemorias() {
  auto contagem = contarMemorias();
  co_await std::move(contagem);
  co_return 0;
}

base::Tarefa<void> DadosDaConta::contarMemorias() {
  auto& s = app();
  auto contagem = s.db.countMemorias(s.contaDasConversas());
  const std::int64_t n = co_await std::move(contagem);
  if (n != s.totalMemorias) {
    s.totalMemorias = n;
    s.notifyListeners();
  }
}

base::Tarefa<void> DadosDaConta::_sincronizarMetadadosDePlano(std::string) { co_return; }
base::Tarefa<void> DadosDaConta::sincronizarMcps() { co_return; }
base::Tarefa<void> DadosDaConta::sincronizarAutomacoesConta() { co_return; }
base::Tarefa<int> DadosDaConta::sincronizarImportacoesExternas() { co_return 0; }

} // namespace zerezi
