#pragma once
// Teams: their state, the shared AI chats and the team-inbox notices.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class Conversation;
class Message;
class Navegador;
class ZiVidu;

struct ResumoEquipe {
  std::string id;
  std::string nome;
};

class EquipeEstado : public base::Ouvivel {
public:
  static EquipeEstado& instance();
  void ligar();
  bool ligado() const { return ligado_; }
  // The user's teams from the account's access answer; empty before the
  // first load and without an account.
  const std::vector<ResumoEquipe>& equipes() const { return equipes_; }
  void definirEquipes(std::vector<ResumoEquipe> equipes);

private:
  bool ligado_ = false;
  std::vector<ResumoEquipe> equipes_;
};

class ChatCompartilhado : public base::Ouvivel {
public:
  static ChatCompartilhado& instance();
  void ligar();
  bool ligado() const { return ligado_; }
  // The team room linked to a local conversation, or none.
  std::optional<std::string> salaDe(const std::string& conversaId) const;
  // Rooms by local conversation id, filled by the shared-chat sync.
  std::map<std::string, std::string> salas;

  // What the room needs of the application, which sits above this layer;
  // start-up fills it. Without it nobody is signed in and nothing is sent.
  struct Ganchos {
    // The signed-in person's account id and name; empty when signed out.
    std::function<std::pair<std::string, std::string>()> pessoa;
    // A client of the account service with the signed-in key, or none.
    std::function<base::Tarefa<std::optional<ZiVidu>>()> cliente;
    // The account the work started under; a change after a wait drops it.
    std::function<std::string()> contexto;
    // Stores a message of a room's conversation and shows it when open.
    std::function<base::Tarefa<void>(Message)> gravar;
  };
  void usar(Ganchos ganchos) { ganchos_ = std::move(ganchos); }

  // The signed-in person as {id, nome} (empty texts when signed out).
  nlohmann::ordered_json eu() const;
  // Posts the user message to the room's queue and records the room's ids
  // on it; on failure the message is marked failed with the person's text.
  base::Tarefa<void> levarAFila(Conversation conversa, Message mensagem);

private:
  bool ligado_ = false;
  Ganchos ganchos_;
};

namespace avisos_da_equipe {
// Starts the notices of team inboxes over the root navigator.
void ligarCaixaDaEquipe(Navegador* navegador);
bool ligada();
} // namespace avisos_da_equipe

} // namespace zerezi
