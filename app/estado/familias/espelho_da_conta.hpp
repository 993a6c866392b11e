#pragma once
// After a turn: the conversation tied to its server copy, the person's
// attachments and the answer's images uploaded, revision and model stored.
#include <cstdint>
#include <optional>
#include <string>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

class Conversation;
class Message;
class ProviderProfile;
class ZiVidu;

// The id the service records a conversation's turns under: a companion's
// own conversation id, else the server id of a synced conversation, else the local id.
std::string identidadeDoEspelho(const Conversation& conversa);

// Files above this many bytes stay local.
inline constexpr std::int64_t kMaiorAnexoNaNuvem = 20971520;

class EspelhoDaConta : public FamiliaDoEstado<EspelhoDaConta> {
public:
  // The server id of the conversation, or none; never fails. Works on
  // copies: the caller's records may change while a request is in flight.
  base::Tarefa<std::optional<std::string>> _vincularRemota(ProviderProfile provedor, Conversation conversa);
  // Never fails.
  base::Tarefa<void> _finalizarEspelhoRemoto(const ProviderProfile* provedor, Conversation conversa,
                                             Message resposta);
  // Uploads the attachments of one user message (the last one without
  // `mensagemAlvo`); never fails.
  base::Tarefa<void> _subirAnexosRecentes(ZiVidu cliente, Conversation conversa, std::string idRemoto,
                                          std::optional<Message> mensagemAlvo = std::nullopt,
                                          std::string mensagemRemota = "");
  base::Tarefa<void> subirAnexosLegadosDaDazudir(Conversation conversa, std::string idRemoto, Message mensagem);
  // Pushes the conversation's model to its account copy and stores the
  // revision it gets back; never fails.
  base::Tarefa<void> _empurrarModeloDaConversa(Conversation conversa);

private:
  // Link, uploads and model of one turn.
  base::Tarefa<void> _espelharTurno(ProviderProfile provedor, Conversation conversa, Message resposta);
  base::Tarefa<void> _subirImagensDaResposta(ZiVidu cliente, std::string conversaId, std::string idRemoto,
                                             Message resposta);
  // Puts a message just written back into the open list.
  void _trocarMensagemAberta(const Message& mensagem);

  base::EscopoDeTarefas tarefasDoEspelho_;
};

// The family inside the one state, for callers that include only this header.
EspelhoDaConta& espelhoDaConta(AppState& estado);
const EspelhoDaConta& espelhoDaConta(const AppState& estado);

} // namespace zerezi
