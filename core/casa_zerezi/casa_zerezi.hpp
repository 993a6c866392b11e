#pragma once
// The home folder ~/.zerezi: the person's visible copy of their chats, the
// library's local files, snapshots and the machine's instruction files.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

class CasaZerezi {
public:
  // $HOME/.zerezi ("/tmp" when HOME is unset), computed at each use.
  static std::string raiz();
  // Tests that boot a whole state keep its home folder in their own
  // temporary folder (empty: HOME again).
  static void definirRaizParaTestes(std::optional<std::string> raiz);
  // Creates the tree and the two starter files when missing; never fails.
  static base::Tarefa<void> preparar();
  // A copy for the person to read in ~/.zerezi/<pasta>/<nome>, replaced
  // whole. Only the folders "habilidades", "mcps" and "configuracoes" and
  // plain file names; a failure is logged, never raised.
  static base::Tarefa<void> gravarRetrato(std::string pasta, std::string nome, std::string texto);

  // The person's instruction files for a turn, each under a heading: this
  // machine's ZEREZI.md, then, with a local project folder, the project's own
  // files and those other coding assistants leave, the files of the folders
  // relevant to the request and what the project has learnt. `registrar`
  // hears the project-relative path ("/" separators) of each file included
  // from the project. `agentes`: none reads the root AGENTS.md only, true
  // also each relevant folder's, false none. Never fails: a missing,
  // unreadable, oversized, empty or escaping file is left out.
  static base::Tarefa<std::string> instrucoes(std::function<void(const std::string&)> registrar,
                                              std::vector<std::string> diretorios, std::optional<bool> agentes,
                                              std::optional<std::string> pasta);

  // The Markdown copy of a conversation in chats/<safe id>.md, from its
  // messages in the order given; background conversations are left out.
  // Never fails: a failure is logged and the old copy stays.
  static base::Tarefa<void> arquivarConversa(Conversation conversa, std::vector<Message> mensagens);
};

// The library's local folder (or its subfolder `sub`), made when missing;
// completes with its path and, unlike the rest, raises when it cannot.
base::Tarefa<std::string> pastaLocalDaBiblioteca(std::string sub = {});


} // namespace zerezi
