#pragma once
// What the chat page shows of a conversation shared with a team: a thin bar
// over the compose box (who is typing, this person's place in the room's
// queue, the message being replied to) and, in the header, the photos of
// its people and the button to the room's details.
#include <cstdint>
#include <string>
#include <vector>

#include "equipe/midias_da_conversa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class ChatCompartilhado;
class Message;
struct EstadoDaConversaDeTodos;

// A prompt of this person waiting for its turn in the room's queue.
struct PedidoNaFila {
  std::string mensagem; // local id
  std::string texto;    // "Seu pedido espera a vez · posição N"
};

// The bar's lines for the conversation, in the order shown; empty texts are
// not shown.
struct LinhasDoCompartilhado {
  std::string resposta;  // the room id of the message being replied to
  std::string gravando;  // "<nomes> gravando áudio…"
  std::string digitando; // "<nome> está digitando…", "<nomes> estão digitando…"
  std::string ia;        // "A IA está respondendo a <autor> · IA pensando…"
  std::vector<PedidoNaFila> pedidos;
  std::string lidaPor;   // "Lida por <nomes>", only without any other line
  bool algo() const {
    return !resposta.empty() || !gravando.empty() || !digitando.empty() || !ia.empty() || !pedidos.empty() ||
           !lidaPor.empty();
  }
};
LinhasDoCompartilhado linhasDoCompartilhado(const ChatCompartilhado& chat, const std::string& conversaId,
                                            const std::vector<Message>& mensagens, std::int64_t agoraMs);

// The first names of the other people who have seen the person's last
// message, while nobody wrote after it.
std::vector<std::string> _quemLeuAMinhaUltima(const std::vector<Message>& mensagens,
                                              const EstadoDaConversaDeTodos& sala, const std::string& eu);

// The images, documents and links of the conversation's local messages
// (those not waiting in the queue), as the profile panel lists them.
MidiasDaConversa midiasDasMensagens(const std::vector<Message>& mensagens);

// Both follow the open conversation and the shared-chat service, and stay
// hidden for a conversation that is not shared.
GtkWidget* BarraDoChatCompartilhado(AppState& estado);
GtkWidget* AcoesDoChatCompartilhado(AppState& estado);

} // namespace zerezi
