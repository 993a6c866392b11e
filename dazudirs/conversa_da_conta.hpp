#pragma once
// The companion's conversation as the account keeps it: its id, the ids of
// the messages the engine writes into it, and the legacy conversations of the
// earlier id scheme that are merged into it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

class Conversation;
class Message;

namespace conversa_da_conta {

inline constexpr const char* kPrefixoDoRelatorio = "dazudir-relatorio-";
inline constexpr const char* kPrefixoDoLegado = "dazudir-legado-";

// The account's id when it is a safe companion id ("dazudir-" and 1 to 100
// of [A-Za-z0-9_-]), else "dazudir-" + the companion id.
std::string idDaConversaDaDazudir(const std::string& dazudirId, const std::string& conversaIdDaConta);
// Ids of companion conversations: "dazudir-…", short, without blanks or slashes.
bool ehConversaDeDazudir(const std::string& id);
// "dazudir-<account>-<companion>-<1 to 16 digits>", the earlier scheme.
bool ehLegadoDaDazudir(const std::string& id, const std::string& conta, const std::string& dazudirId);

// Two messages with the same key are the same message, whatever their ids.
std::string chave(const Message& mensagem);

// The legacy messages to add to the companion conversation, renamed
// "dazudir-legado-…" and re-parented; those already there are left out.
std::vector<Message> legadoParaJuntar(const std::vector<Message>& atuais, const std::string& conversaId,
                                      const std::vector<Message>& legado);
// The taken-over messages the account has not got yet, as the import sends them.
std::vector<nlohmann::ordered_json> mensagensParaImportar(const std::vector<Message>& mensagens);

// Local companion reports and legacy entries the synced copy does not hold yet.
std::vector<Message> locaisDaDazudirQueFicam(const std::vector<Message>& locais, const std::vector<Message>& doRetrato);

// What the companion's conversation needs of the application, which sits
// above this layer; the start-up fills it. Missing hooks read as no owner
// key, no provider, no open conversation and nothing busy.
struct Ganchos {
  // The owner key of local conversations.
  std::function<std::string()> contaDasConversas;
  // The provider in use: its id and default model.
  std::function<std::optional<std::pair<std::string, std::string>>()> provedorAtivo;
  // The id of the conversation open in the main window.
  std::function<std::optional<std::string>()> conversaAberta;
  std::function<base::Tarefa<void>(std::string conversaId)> abrirConversa;
  // Being set up, generating or finishing an answer.
  std::function<bool(const std::string& conversaId)> conversaOcupada;
  // Sends a taken-over message's local attachments to the account's copy.
  std::function<base::Tarefa<void>(Conversation conversa, std::string idRemoto, Message mensagem)> subirAnexos;
  // The form in which two texts of the conversation count as the same
  // (white space collapsed, lower case, cut); without it they compare as they are.
  std::function<std::string(const std::string& texto)> falaComparavel;
};
void usar(Ganchos ganchos);
const Ganchos& ganchos();
std::string falaComparavel(const std::string& texto);

} // namespace conversa_da_conta
} // namespace zerezi
