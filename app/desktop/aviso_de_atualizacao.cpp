// The update notice: one at a time, its two buttons and its click alike.
#include "app/desktop/notificacoes.hpp"
#include "base/cancelamento.hpp"

namespace zerezi {

namespace {

// Among the ids of this device's own work.
constexpr std::int64_t kIdDoAvisoDeAtualizacao = 4410;

} // namespace

base::Tarefa<bool> Notificacoes::avisarAtualizacao(std::string botao, std::string corpo, std::string titulo,
                                                   std::function<void()> aoTocar) {
  const std::int64_t id = kIdDoAvisoDeAtualizacao;
  try {
    if (simples_.erase(id)) {
      auto fecho = _fecharSimples(id);
      co_await std::move(fecho);
    }
    const std::uint64_t geracao = geracao_;
    const std::uint64_t sequencia = ++sequencias_[id];
    // Without a tap of its own, a click reaches the default handler.
    toques_[id] = Toque{sequencia, _acaoDoToque(id, std::move(aoTocar))};
    auto t = _mostrarSimples(std::move(titulo), std::move(corpo), id,
                             {{"default", "default"}, {"atualizar", std::move(botao)}});
    const bool mostrou = co_await std::move(t);
    if (mostrou && _atual(id, geracao, sequencia)) simples_.insert(id);
    co_return mostrou;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    co_return false;
  }
}

} // namespace zerezi
