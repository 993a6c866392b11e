#pragma once
// The command checkpoints of one conversation in a project, for the
// conversation's checkpoints list: what each changed, and undoing one.
#include <cstdint>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

class Store;
struct Projeto;
struct ResultadoDeRestauracao;

struct CheckpointDeComandoNaLista {
  std::string id;
  std::int64_t criadoEm = 0;
  // Absolute paths the command changed.
  std::vector<std::string> caminhos;
  // Something of it is still not undone.
  bool podeDesfazer = false;
};

// Raises "command_checkpoint_not_authorized" without a local account, or
// for a project that is not a local folder.
base::Tarefa<std::vector<CheckpointDeComandoNaLista>> listarCheckpointsDeComandos(Store& store, Projeto projeto,
                                                                                  std::string conversaId);
// Puts the files back as they were before the command; a file changed since
// fails with "command_checkpoint_restore_conflict" and nothing of it is written.
base::Tarefa<ResultadoDeRestauracao> desfazerCheckpointDeComando(Store& store, Projeto projeto,
                                                                 std::string conversaId, std::string id);

} // namespace zerezi
