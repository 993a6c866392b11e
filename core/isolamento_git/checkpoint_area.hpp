#pragma once
// Before a work area is promoted, every project file the promotion will
// write, create or delete gets its before and after state in the turn
// checkpoint, so the promotion can be reviewed and undone like any edit.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoint_do_turno.hpp"

namespace zerezi {

class AreaIsoladaDeTarefa;
class Checkpoints;
struct MudancaNaAreaIsolada;
struct Projeto;

// Refuses ("checkpoint_area_limit", "checkpoint_path_outside_project",
// "checkpoint_symlink", "checkpoint_file_limit") what it cannot protect:
// a project off this computer, over 100 changes, a path leaving the
// project, a link on the way, a file over 8 MiB. `validar` runs between
// every read and write. A worktree area is bound to the result.
base::Tarefa<CheckpointDoTurno> protegerPromocaoDaArea(std::shared_ptr<AreaIsoladaDeTarefa> area,
                                                      std::optional<CheckpointDoTurno> turno,
                                                      std::vector<MudancaNaAreaIsolada> mudancas, Projeto projeto,
                                                      std::string turnoId, std::function<void()> validar,
                                                      Checkpoints* cofre = nullptr);

} // namespace zerezi
