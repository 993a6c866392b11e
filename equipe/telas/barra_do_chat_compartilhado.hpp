#pragma once
// What the chat page shows of a conversation shared with a team: a thin bar
// over the compose box (who is typing, this person's place in the room's
// queue, the message being replied to) and the header's buttons to the
// room's profile and its people.
#include <cstdint>
#include <string>
#include <vector>

#include "equipe/midias_da_conversa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ChatCompartilhado;
class Message;

// The bar's lines for the conversation; empty texts are not shown.
struct LinhasDoCompartilhado {
  std::string digitando; // "<nome> está digitando…", or recording
  std::string vez;       // "Na fila: posição N", "Pausada"
  std::string resposta;  // "Respondendo a <nome>: <trecho>"
  bool algo() const { return !digitando.empty() || !vez.empty() || !resposta.empty(); }
};
LinhasDoCompartilhado linhasDoCompartilhado(const ChatCompartilhado& chat, const std::string& conversaId,
                                            const std::vector<Message>& mensagens, std::int64_t agoraMs);

// The images, documents and links of the conversation's local messages
// (those not waiting in the queue), as the profile panel lists them.
MidiasDaConversa midiasDasMensagens(const std::vector<Message>& mensagens);

// Both follow the open conversation and the shared-chat service, and stay
// hidden for a conversation that is not shared.
GtkWidget* BarraDoChatCompartilhado(AppState& estado);
GtkWidget* AcoesDoChatCompartilhado(AppState& estado);

} // namespace zerezi
