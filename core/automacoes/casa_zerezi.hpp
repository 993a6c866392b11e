#pragma once
// The home folder ~/.zerezi: chat archives, hooks and the companion's files.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

class CasaZerezi {
public:
  // $HOME/.zerezi.
  static std::string pasta();
  // Creates the folder (mode 0700) when missing; raises when it cannot.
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
};

class CatalogoHooksZerezi {
public:
  static CatalogoHooksZerezi& instance();
  base::Tarefa<void> carregar();
  bool carregado = false;
};

} // namespace zerezi
