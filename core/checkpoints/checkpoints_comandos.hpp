#pragma once
// Command checkpoints in their least form: the turn scopes, the project
// snapshot taken before a command, and the ticket a command waits under until
// its exit status is seen. Capturing what a command changed is not done yet:
// no snapshot is taken, so no ticket is made in practice, and finishing a
// ticket only forgets it.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

struct SnapshotDoProjeto {
  std::string id;
  std::string tipo; // "git"
  std::string referencia; // refs/zerezi/checkpoints/<id>
};

class SnapshotsProjeto {
public:
  static SnapshotsProjeto& instance();

  // None for an empty folder; a missing folder raises std::runtime_error.
  // Takes no snapshot yet, so always none.
  base::Tarefa<std::optional<SnapshotDoProjeto>> antesDeComandoLocal(std::optional<std::string> pasta);
  // Whether the folder is known to have no undo for commands.
  bool semDesfazerDeComando(const std::optional<std::string>& pasta) const;
};

// The command-checkpoint scope of one turn, opened by the turn engine.
struct EscopoCheckpointComando {
  std::string turno;
  std::string conversa;
  // The folder commands must run in to be checkpointed.
  std::string pastaDoProjeto;
  // Throws once the turn's session no longer holds.
  std::function<void()> validar;
};

struct TicketCheckpointComando {
  std::string id; // 64 hex digits; the end marker's id
  std::string comando; // the key it waits under
  std::string turno;
  SnapshotDoProjeto snapshot;
};

class CheckpointsComandos {
public:
  static constexpr std::size_t kMaximoPendentes = 100;
  static CheckpointsComandos& instance();

  void abrirEscopo(EscopoCheckpointComando escopo);
  std::optional<EscopoCheckpointComando> encerrarEscopo(const std::string& turno);
  // The open scope's check, and the running work's write scope; raises when
  // either no longer holds.
  void validarEscopo(const std::string& turno);

  base::Tarefa<std::optional<TicketCheckpointComando>> antes(std::string comando, std::string turno,
                                                             std::optional<std::string> pasta,
                                                             std::optional<SnapshotDoProjeto> snapshot);
  // Never fails.
  base::Tarefa<void> finalizarComando(std::string comando);
  std::size_t pendentes() const { return pendentes_.size(); }

private:
  std::map<std::string, EscopoCheckpointComando> escopos_;
  std::map<std::string, TicketCheckpointComando> pendentes_;
};

} // namespace zerezi
