#pragma once
// The tools that deal with the person and with other conversations instead
// of the project: a question that waits for the answer, a card offering a
// new chat, a message to another conversation and the turn's work plan.
#include <functional>
#include <string>

namespace zerezi {

// A new chat the model offers the person, as the card's owner receives it.
struct ConviteDeChat {
  std::string origem; // the calling conversation
  std::string titulo;
  std::string prompt;
  std::string motivo;
  std::string projeto; // empty for none
};

// Shows the card; answers the project the registered card names (empty for
// none). Installed by the layer that keeps the cards; empty leaves the tool
// answering that this window shows none.
std::function<std::string(ConviteDeChat)>& registroDeConvitesDeChat();

void registrarFerramentasDeConversa();

} // namespace zerezi
