#pragma once
// The project's instruction files for the system prompt of a planning turn,
// read like any plan read (the local reader or the remote source, the file
// permission asked) within 5 seconds and 47,960 characters.
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

struct Projeto;

class RegrasDoPlano {
public:
  static constexpr std::size_t kMaximoTotal = 47960;
  static constexpr std::size_t kMaximoPorArquivo = 8000;

  // Never fails: what cannot be read within the limits is left out; no
  // project or no conversation gives the empty text. `aoLer` hears the name
  // of each file included; `incluirAgents` false leaves AGENTS.md unread.
  static base::Tarefa<std::string> ler(std::optional<Projeto> projeto, std::string conversaId,
                                       std::function<void(const std::string&)> aoLer, bool incluirAgents);
};

} // namespace zerezi
