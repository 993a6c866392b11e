#pragma once
// Git checkpoints of one project: commits on the task branches
// refs/heads/zerezi/tarefa-<16 hex>, made with plumbing on private indexes,
// described by records under .zerezi/checkpoints/. The person's HEAD, branch,
// index and stash are never moved by these steps: the one operation that
// moves their branch (joining) does it under git's own locks, with its old
// value checked, and leaves a record that lets an interrupted join be
// finished or cancelled.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoint_do_turno.hpp"

namespace zerezi {

struct Projeto;
struct ResultadoDeRestauracao;
class Checkpoints;
class ClienteSsh;

// A state failure of a git checkpoint: the message is a fixed code such as
// "checkpoint_base_changed". Format failures are std::invalid_argument.
class FalhaDoCheckpointGit : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One git checkpoint as its record holds it; `arquivos` keeps the record's order.
struct PontoGitProjeto {
  std::string id;
  std::string commit;
  std::string base;
  std::string branch;
  std::string descricao;
  std::string branchUsuario;
  std::string pai;
  bool refExistia = false;
  std::string criadoEm; // local ISO-8601 without offset
  std::vector<std::pair<std::string, std::string>> arquivos;

  // The recorded content hash of a path, none when the record lacks it.
  std::optional<std::string> hashDe(const std::string& caminho) const;
  // `criadoEm` in milliseconds since the epoch.
  std::int64_t criadoEmMs() const;
  nlohmann::ordered_json toJson() const;
  // std::invalid_argument("invalid_checkpoint") for invalid values, a
  // nlohmann type error for a missing or mistyped key.
  static PontoGitProjeto ler(const nlohmann::ordered_json& mapa);
};

// What command checkpoints compare before and after a command.
struct EstadoGitObservado {
  std::string base;
  std::string branch;
  std::string hashIndice;
  bool operator==(const EstadoGitObservado&) const = default;
};

// A join left between its record and its end: the branch either never moved
// (recovery cancels it) or already moved (recovery finishes it).
struct IntegracaoInterrompida {
  PontoGitProjeto ponto;
  bool ramoMovido = false;
};

class CheckpointsGitProjeto {
public:
  // `validar` throws once the operation may not go on (session replaced,
  // account or project changed); `cofre` keeps the backups of returns (the
  // process's vault when null). An SSH project's git runs on its host over
  // `conexaoSsh`; joining and recovering a join are local only.
  CheckpointsGitProjeto(const Projeto& projeto, std::function<void()> validar, Checkpoints* cofre = nullptr);
  ~CheckpointsGitProjeto();
  CheckpointsGitProjeto(const CheckpointsGitProjeto&) = delete;
  CheckpointsGitProjeto& operator=(const CheckpointsGitProjeto&) = delete;

  base::Tarefa<EstadoGitObservado> observarEstado();
  // Published checkpoints, newest first.
  base::Tarefa<std::vector<PontoGitProjeto>> listar();
  base::Tarefa<std::optional<PontoGitProjeto>> registrar(std::vector<ArquivoDoCheckpoint> arquivos, bool confirmado,
                                                         std::string descricao, std::string chave,
                                                         std::string conversa);
  // Squashes the latest checkpoint of a task branch into the person's branch.
  base::Tarefa<void> juntar(PontoGitProjeto ponto, bool confirmado);
  // True when an interrupted join of this checkpoint was finished now.
  base::Tarefa<bool> recuperarIntegracao(PontoGitProjeto ponto, bool confirmado);
  // The published checkpoints (those `listados`, else listed now) whose join
  // record is still in progress; it only reads.
  base::Tarefa<std::vector<IntegracaoInterrompida>> integracoesInterrompidas(
      std::optional<std::vector<PontoGitProjeto>> listados = std::nullopt);
  // The work tree back to a checkpoint of its chain; the backup made first,
  // none when nothing had to change.
  base::Tarefa<std::optional<CheckpointDoTurno>> voltar(PontoGitProjeto alvo, bool confirmado);
  // Newest first.
  base::Tarefa<std::vector<CheckpointDoTurno>> listarBackups();
  base::Tarefa<ResultadoDeRestauracao> restaurarBackup(CheckpointDoTurno backup, bool confirmado);

  // Called with the name of each step of a join as it is reached; tests stop
  // a join there.
  std::function<void(const std::string& etapa)> aoPassoDaJuncao;
  // The open connection to an SSH project's host (the conversation's); none
  // or closed: "executor_unavailable".
  std::function<ClienteSsh*()> conexaoSsh;

private:
  friend struct GitCkInterno;
  std::unique_ptr<Projeto> projeto_;
  std::function<void()> validar_;
  Checkpoints* cofre_;
  std::map<std::string, std::map<std::string, int>> modosPosix_;
};

// The connection of the conversation's terminal, looked up at each call.
std::function<ClienteSsh*()> conexaoSshDaConversa(std::string conversa);

// What the conversation's checkpoints list needs of a project: its git
// checkpoints, newest first (empty when the folder is not a repository root
// on a branch); `conexaoSsh` serves an SSH project.
base::Tarefa<std::vector<PontoGitProjeto>> listarCheckpointsGit(const Projeto& projeto,
                                                                std::function<void()> validar = {},
                                                                std::function<ClienteSsh*()> conexaoSsh = {});

} // namespace zerezi
