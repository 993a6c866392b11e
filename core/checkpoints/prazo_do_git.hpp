#pragma once
// A time limit for the git calls of the checkpoints: a hung git (a network
// file system, a lock held elsewhere) must not hold the turn.
#include <chrono>
#include <string>
#include <vector>

#include "base/processo.hpp"
#include "core/checkpoints/git_checkpoint.hpp"

namespace zerezi {

// The call went past its limit and was killed with its process group; the
// text is "project_command_timeout".
class PrazoDoGitEsgotado : public FalhaDoCheckpointGit {
public:
  PrazoDoGitEsgotado() : FalhaDoCheckpointGit("project_command_timeout") {}
};

base::Tarefa<base::ResultadoDeProcesso> processoComPrazo(std::vector<std::string> argumentos,
                                                         base::OpcoesDeProcesso opcoes,
                                                         std::chrono::milliseconds prazo);

// The limit of each git call of a command's snapshot and capture, on this
// computer and on an SSH host; tests shorten it.
std::chrono::milliseconds& prazoDoGitDosComandos();

} // namespace zerezi
