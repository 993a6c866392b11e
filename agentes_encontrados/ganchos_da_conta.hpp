#pragma once
// What the scan and the adoption need of the application state, which sits
// above them: the account in use, and the conversation steps. Start-up
// fills these; unset, the account reads as signed out and local-less and a
// step that needs the state fails.
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class Conversation;

namespace agentes_encontrados {

struct Ganchos {
  // The owner key of this account's conversations.
  std::function<std::string()> contaDasConversas;
  // The signed-in account's id; none when signed out.
  std::function<std::optional<std::string>()> idDaConta;
  // The signed-in account's e-mail, else the local account, trimmed and
  // lower-cased; empty for neither.
  std::function<std::string()> chaveDaConta;

  // Clears the open conversation and the current project.
  std::function<base::Tarefa<void>()> novoChat;
  // A new conversation on that project (empty for none), never reusing an
  // empty one; it becomes the open conversation.
  std::function<base::Tarefa<Conversation>(std::string projeto)> novaConversa;
  std::function<bool(const std::string& provedorId)> temProvedor;
  // Switches the server on for that conversation; the refusal text, none when done.
  std::function<base::Tarefa<std::optional<std::string>>(std::string slug, Conversation conversa)> ligarMcp;
  // Writes the conversation and, when it is the open one, shows what was written.
  std::function<base::Tarefa<void>(Conversation conversa)> gravarConversa;
  std::function<base::Tarefa<void>()> atualizarConversas;
};

Ganchos& ganchos();
void usar(Ganchos g);

// The account as the scan and the adoption compare it; empty texts unset.
std::string contaDasConversas();
std::optional<std::string> idDaConta();
std::string chaveDaConta();

} // namespace agentes_encontrados
} // namespace zerezi
