#pragma once
// The photos of the people of a shared conversation, beside its title.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class CaixaDaEquipe;
class ChatCompartilhado;

// What the photos show of a conversation: none when it is not shared or its
// sharing stopped; else the room's map (live state first, then the inbox),
// its people and their total when the room gives one (-1 otherwise).
struct FotinhasDaSala {
  nlohmann::json sala = nlohmann::json::object();
  std::string salaId;
  std::vector<nlohmann::json> pessoas;
  int total = -1;
};
std::optional<FotinhasDaSala> fotinhasDaSala(const ChatCompartilhado& chat, const CaixaDaEquipe& caixa,
                                             const std::string& conversaId);
// "Pessoas nesta conversa" and the names, one a line.
std::string dicaDasFotinhas(const std::vector<nlohmann::json>& pessoas);

// "chat-compartilhado-pessoas": a stack of up to three 24 px photos, or a
// group icon for nobody; a click opens the people, a long press the room's
// details. Follows the shared-chat service and the team inbox while shown.
GtkWidget* FotinhasDoChatCompartilhado(const std::string& conversaId);
// Points the photos at another conversation (a header that follows the open one).
void definirConversaDasFotinhas(GtkWidget* fotinhas, const std::string& conversaId);

} // namespace zerezi
