#pragma once
// The provider list and the engine that answers each conversation.
#include <string>
#include <vector>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

class Conversation;

class ProvedoresEMotores : public FamiliaDoEstado<ProvedoresEMotores> {
public:
  std::vector<ProviderProfile> providers;

  bool configured() const { return !providers.empty(); }
  // The API key of a provider: session key, else the secret store; "" when none.
  base::Tarefa<std::string> keyOf(std::string id);
  const ProviderProfile* activeProvider() const;
  const ProviderProfile* provedorDaConversa(const Conversation* conversa) const;
  base::Tarefa<void> salvarProvedores();
  base::Tarefa<std::vector<std::string>> fetchModels(ProviderProfile* perfil);
  base::Tarefa<void> updateConversationModel(std::string id, std::string model, std::string providerId);
};

} // namespace zerezi
