#pragma once
// The sources of the conversation's checkpoints list beyond the answers: the
// git checkpoints of the conversation's local project with the backups of
// returns to them, and the conversation's command checkpoints.
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

class AppState;
struct OutroCheckpointDaConversa;

// Newest first, backups among them; choosing a checkpoint asks, then returns
// to it (a backup first); choosing a backup asks, then undoes that return.
// Empty when the project is not a local git repository root on a branch.
base::Tarefa<std::vector<OutroCheckpointDaConversa>> checkpointsGitDaConversa(AppState& estado,
                                                                              std::string conversaId);
// Choosing one that can be undone asks, then puts back what its command changed.
base::Tarefa<std::vector<OutroCheckpointDaConversa>> checkpointsDeComandosDaConversa(AppState& estado,
                                                                                     std::string conversaId);

// Fills both sources of FontesDeCheckpoints.
void instalarFontesDeCheckpoints();

} // namespace zerezi
