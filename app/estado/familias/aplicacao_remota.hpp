#pragma once
// Server conversations reach the local database through one entry, one
// application at a time per server id.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class Conversation;
class Message;
class ProviderProfile;
class ZiVidu;
struct ZuConversation;

// Fills what the server copy of a message lacks from its local match.
void preservarMetadadosLocais(Message& nova, const Message* local);
std::string origemAoReconstruir(const std::string& origemLocal, const std::string& origemDoServidor);
std::string origemRemotaAoReconstruir(const std::string& clientId, const std::string& idLocal,
                                      const std::string& idRemoto, const std::string& origemRemotaLocal);
bool codigoAoReconstruir(bool zu, const std::string& projeto);

class AplicacaoRemota : public FamiliaDoEstado<AplicacaoRemota> {
public:
  AplicacaoRemota();
  ~AplicacaoRemota();

  // Writes the server conversation locally; raises the failure of that write.
  base::Tarefa<void> aplicarConversaDaConta(const ProviderProfile* provedor, ZuConversation conversa);
  // The local conversation of a server one, or none.
  base::Tarefa<std::optional<Conversation>> _localDaRemota(ZuConversation conversa);
  // The event stream's pull of one server conversation; never raises.
  base::Tarefa<void> _puxarUma(const ProviderProfile* provedor, ZiVidu cliente, std::string idRemoto,
                               std::int64_t revisao);

  // Builds the whole local snapshot of a server conversation and writes it in
  // one transaction, unless this computer is as new, busy with it or has
  // deleted it. Called only through aplicarConversaDaConta.
  base::Tarefa<void> _gravarRemotaUmaVez(const ProviderProfile* provedor, ZuConversation conversa);
  // The one pending local conversation of the owner whose first prompt is
  // the server conversation's, created around its time; else none.
  base::Tarefa<std::optional<Conversation>> _gemeaPendente(ZuConversation conversa);

  // One application under way (or waiting) per server id.
  struct AplicacaoEmCurso;
  const std::map<std::string, std::shared_ptr<AplicacaoEmCurso>>& _aplicacoesEmCurso() const;

private:
  struct Internos;
  std::unique_ptr<Internos> internos_;
};

// The family inside the one state, for callers that include only this header.
AplicacaoRemota& aplicacaoRemota(AppState& estado);
const AplicacaoRemota& aplicacaoRemota(const AppState& estado);

} // namespace zerezi
