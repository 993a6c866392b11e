#pragma once
// What the command checkpoints ask of git and of the project's files, on
// this computer.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/checkpoints/comandos/checkpoints_comandos.hpp"

namespace zerezi::comandos {

struct SaidaDoGit {
  int status = 0;
  std::string saida;
};

inline constexpr std::size_t kTetoDeNomes = 131072;
// The names git lists of a whole project (every untracked file, not only the
// command's) grow with the project: the limit is an index file's.
inline constexpr std::size_t kTetoDaListagem = 16777216;
inline constexpr std::size_t kTetoDaArvore = 16384;

// git -C <raiz> <args>; output over `teto` raises "project_output_limit".
base::Tarefa<SaidaDoGit> git(std::string raiz, std::vector<std::string> args, std::size_t teto,
                             std::optional<std::string> entrada = std::nullopt);
// The trimmed output; a non-zero exit raises "git_operation_failed".
base::Tarefa<std::string> texto(std::string raiz, std::vector<std::string> args);
// The project file's bytes, none when missing; a link on the way raises
// "checkpoint_symlink", over 8 MiB "checkpoint_file_limit".
base::Tarefa<std::optional<Bytes>> lerAtual(std::string raiz, std::string nome);

// The names whose work-tree bytes are still those of `baseline`, dropped:
// files that were untracked when the snapshot was taken show in both lists
// git gives, changed or not.
base::Tarefa<std::vector<std::string>> semOsIguais(std::string raiz, std::string baseline,
                                                   std::vector<std::string> nomes);

std::optional<std::string> seguro(const std::string& nome);
bool segredo(const std::optional<Bytes>& bytes);
std::string hashDe(const std::optional<Bytes>& bytes);
// The hash a command left at `caminho`, when its checkpoint names it exactly
// once; an undo never writes over anything else.
std::optional<std::string> hashDeixadoPeloComando(const CheckpointDoTurno& checkpoint, const std::string& caminho);
std::string sha256(const std::string& texto);
bool dentroDaRaiz(const std::string& raiz, const std::string& caminho);

} // namespace zerezi::comandos
