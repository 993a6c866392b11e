#pragma once
// Library operations on conversations: create, open, rename, pin, archive,
// delete, share, and the open conversation's settings.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"

namespace zerezi {

class Message;
class ProviderProfile;

struct OpcoesDaNovaConversa {
  std::optional<std::string> projeto;
  const ProviderProfile* provider = nullptr;
  bool reaproveitarVazia = true;
};

struct OpcoesDeAbertura {
  bool notify = true;
  bool persistirComoAtiva = true;
};

struct OpcoesDeExclusao {
  bool noServidor = false;
  std::string remoteTombstone;
};

// What stopping to share did: only `derrubado` removed a link.
enum class FimDoCompartilhamento {
  derrubado,
  semConversa,        // no conversation open
  semConta,           // signed out
  semCopiaNoServidor, // never uploaded, so there was no link
};

struct AjusteDaConversaAtual {
  std::optional<bool> zu;
  std::optional<std::string> model;
  std::optional<std::string> providerId;
  std::optional<std::string> thinking;
  std::optional<std::string> webMode;
};

class OperacoesDaBiblioteca : public FamiliaDoEstado<OperacoesDaBiblioteca> {
public:
  base::Tarefa<Conversation> newConversation(OpcoesDaNovaConversa opcoes = {});
  base::Tarefa<void> openConversation(std::string id, OpcoesDeAbertura opcoes = {});
  base::Tarefa<void> renameConversation(std::string id, std::string titulo);
  base::Tarefa<bool> deleteConversation(std::string id, OpcoesDeExclusao opcoes = {});
  base::Tarefa<void> togglePin(std::string id);
  base::Tarefa<void> definirConversaArquivada(std::string id, bool arquivada);
  base::Tarefa<void> updateCurrent(AjusteDaConversaAtual ajuste);
  base::Tarefa<void> recarregarConversaExterna(std::string id);
  base::Tarefa<bool> abrirConversaPorLink(std::string id);
  base::Tarefa<void> novoChat();
  // The service's answer (the link data); fails with the person's text.
  base::Tarefa<nlohmann::json> compartilharConversa();
  base::Tarefa<FimDoCompartilhamento> descompartilharConversa();
  bool ehCompartilhada(const std::optional<std::string>& id) const;
  // What a shared chat takes of a conversation: its MCP servers, web mode and thinking.
  nlohmann::json ajustesDaConversa(const Conversation& conversa) const;
  // A creation time after every message, even when the clock went back.
  static std::int64_t _instanteDepoisDe(const std::vector<Message>& mensagens);
};

// The family inside the one state, for callers that include only this header.
OperacoesDaBiblioteca& operacoesDaBiblioteca(AppState& estado);
const OperacoesDaBiblioteca& operacoesDaBiblioteca(const AppState& estado);

} // namespace zerezi
