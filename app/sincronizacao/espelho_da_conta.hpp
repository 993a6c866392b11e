#pragma once
// After a turn: the conversation tied to its server copy, the person's
// attachments and the answer's images uploaded, revision and model stored.
#include <optional>
#include <string>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

class Conversation;
class Message;
class ProviderProfile;
class ZiVidu;

class EspelhoDaConta : public FamiliaDoEstado<EspelhoDaConta> {
public:
  // The server id of the conversation, or none; never fails.
  base::Tarefa<std::optional<std::string>> _vincularRemota(const ProviderProfile* provedor, Conversation& conversa);
  // Never fails.
  base::Tarefa<void> _finalizarEspelhoRemoto(const ProviderProfile* provedor, Conversation conversa,
                                             Message resposta);
  // Uploads the attachments of one user message (the last one without
  // `mensagemAlvo`); never fails.
  base::Tarefa<void> _subirAnexosRecentes(ZiVidu cliente, Conversation conversa, std::string idRemoto,
                                          std::optional<Message> mensagemAlvo = std::nullopt,
                                          std::string mensagemRemota = "");
  base::Tarefa<void> subirAnexosLegadosDaDazudir(Conversation conversa, std::string idRemoto, Message mensagem);
};

} // namespace zerezi
