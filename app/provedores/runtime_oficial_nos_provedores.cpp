#include "app/provedores/runtime_oficial_nos_provedores.hpp"

#include <exception>
#include <vector>

#include "app/estado/familias/provedores.hpp"
#include "core/oficial/conta/modelos_do_runtime.hpp"

namespace zerezi {

base::Tarefa<void> registrarModeloQueRodouNosProvedores(ProvedoresEMotores& provedores, std::string perfilId,
                                                        std::string pedido, std::string rodou) {
  for (auto& p : provedores.providers) {
    if (p.id() != perfilId || !p.usaContaOficial()) continue;
    if (!registrarModeloQueRodou(p, pedido, rodou)) co_return;
    auto gravacao = provedores.salvarProvedores();
    co_await std::move(gravacao);
    co_return;
  }
}

base::Tarefa<void> recarregarModelosDoRuntime(ProvedoresEMotores& provedores, std::string runtimeId) {
  std::vector<std::string> ids;
  for (const auto& p : provedores.providers)
    if (p.usaContaOficial() && p.runtimeId == runtimeId) ids.push_back(p.id());
  for (const auto& id : ids) {
    // Found again each time: the list may change while a list is read.
    ProviderProfile* alvo = nullptr;
    for (auto& p : provedores.providers)
      if (p.id() == id) alvo = &p;
    if (!alvo) continue;
    try {
      auto busca = provedores.fetchModels(alvo);
      co_await std::move(busca);
    } catch (const std::exception&) {
      // The stored list stays; the next read tries again.
    }
  }
}

} // namespace zerezi
