#pragma once
// What the person's review of a turn's checkpoint hands the executor
// besides the files: the caller's context and the vault to use.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/revisao_do_checkpoint.hpp"

namespace zerezi {

struct OpcoesDoCheckpoint {
  Validador contexto;
  Checkpoints* cofre = nullptr; // the process's vault when none
  // Only these paths of the turn; none: every changed file.
  std::optional<std::vector<std::string>> somente;
  // The person's answers to an earlier undo's conflicts, by path.
  std::map<std::string, EscolhaNoConflito> escolhas;
};

} // namespace zerezi
