#pragma once
// The provider list and the engine that answers each conversation.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

class Conversation;

class ProvedoresEMotores : public FamiliaDoEstado<ProvedoresEMotores> {
public:
  std::vector<ProviderProfile> providers;

  // Keys that live only in memory for the process (local AI, phone bridge);
  // one found here wins over the secret store.
  static std::map<std::string, std::string>& chavesDaSessao();

  bool configured() const { return !providers.empty(); }
  // The API key of a provider: session key, else the secret store; "" when
  // none. The secret store's failure (ErroDoCofre) passes on.
  base::Tarefa<std::string> keyOf(std::string id);
  // The profile in use for the open conversation, else the active one, else the first.
  const ProviderProfile* activeProvider() const;
  const ProviderProfile* provedorDaConversa(const Conversation* conversa) const;
  // A blank `apiKey` removes the stored key; a failing secret store raises
  // CofreIndisponivel after the list was stored.
  base::Tarefa<void> saveProvider(ProviderProfile perfil, std::optional<std::string> apiKey = std::nullopt);
  base::Tarefa<void> removeProvider(std::string id);
  base::Tarefa<void> setActiveProvider(std::string id);
  base::Tarefa<void> salvarProvedores();
  // Refreshes the models and account flags of a profile of the list (or of
  // one the caller keeps alive until this completes).
  base::Tarefa<std::vector<std::string>> fetchModels(ProviderProfile* perfil);
  base::Tarefa<void> updateConversationModel(std::string id, std::string model, std::string providerId);
  // Moves the local AI engine's conversations to the fallback engine; the
  // number moved.
  base::Tarefa<int> realocarConversasDoProvedor(std::string avisoCasa, std::string avisoSemMotor);
  base::Tarefa<bool> _realocarConversa(Conversation conversa, std::string avisoCasa, std::string avisoSemMotor);
  bool usoGerenciadoPeloZerezi() const;
  // The dictation server check for the account's (else the active) provider.
  base::Tarefa<void> conferirServidorDoDitado();

private:
  base::Tarefa<void> _sincronizarAposSalvar();
  // Follow-ups started by saveProvider and fetchModels, ended with the state.
  base::EscopoDeTarefas escopo_;
};

// The family inside the one state, for callers that include only this header.
ProvedoresEMotores& provedoresEMotores(AppState& estado);
const ProvedoresEMotores& provedoresEMotores(const AppState& estado);

} // namespace zerezi
