#pragma once
// Turns two photographs of a project into the turn's ordinary checkpoint,
// for what changes files outside the file tools (a shell command): the
// before state of every photographed file first, then the after state of
// what changed, so the turn is reviewed and undone like any other.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoint_do_turno.hpp"
#include "core/checkpoints/foto_arquivos_runtime.hpp"

namespace zerezi {

class Checkpoints;

class CheckpointRuntimeDoTurno {
public:
  CheckpointRuntimeDoTurno(std::string turnoId, std::function<void()> validar,
                           std::function<std::optional<CheckpointDoTurno>()> checkpointAtual,
                           std::function<base::Tarefa<void>(CheckpointDoTurno)> salvar,
                           Checkpoints* cofre = nullptr);

  // The photograph's files, in its order; a path already in the checkpoint
  // keeps its first before state.
  base::Tarefa<void> preparar(std::vector<std::pair<std::string, std::string>> conteudos) const;
  // Records the after state of each change and keeps only the files that
  // changed, dropping the photographed ones nobody touched.
  base::Tarefa<void> concluir(std::vector<AlteracaoArquivoRuntime> alteracoes) const;

private:
  Checkpoints& cofre() const;

  std::string turnoId_;
  std::function<void()> validar_;
  std::function<std::optional<CheckpointDoTurno>()> checkpointAtual_;
  std::function<base::Tarefa<void>(CheckpointDoTurno)> salvar_;
  Checkpoints* cofre_;
};

} // namespace zerezi
