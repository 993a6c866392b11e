#include "app/provedores/provedores.hpp"

#include "app/estado/app_state.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

base::Tarefa<std::string> ProvedoresEMotores::keyOf(std::string id) {
  auto chave = co_await app().store.readKey(id);
  co_return chave.value_or("");
}

const ProviderProfile* ProvedoresEMotores::activeProvider() const {
  auto id = app().store.activeProviderId();
  for (const auto& p : providers) {
    if (id && p.id() == *id) return &p;
  }
  return providers.empty() ? nullptr : &providers.front();
}

const ProviderProfile* ProvedoresEMotores::provedorDaConversa(const Conversation*) const { return activeProvider(); }

base::Tarefa<void> ProvedoresEMotores::salvarProvedores() { co_await app().store.saveProviders(providers); }

base::Tarefa<std::vector<std::string>> ProvedoresEMotores::fetchModels(ProviderProfile*) { co_return {}; }

base::Tarefa<void> ProvedoresEMotores::updateConversationModel(std::string, std::string, std::string) { co_return; }

} // namespace zerezi
