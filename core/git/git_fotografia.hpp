#pragma once
// The snapshot of a parallel area's two folders that a person approves: a
// signature over everything a change could depend on (HEAD, branch, index,
// working tree, untracked files, push addresses) and a short description.
// A change runs only if a fresh snapshot, taken under the repository lock,
// still has the approved signature.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "core/git/git_paralelo.hpp"

namespace zerezi {

struct FotografiaGit {
  std::string assinatura; // 64 lower-case hex digits
  std::string descricao;
};

// `area` is the area's JSON record; `pasta` its worktree and `origem` the
// project it came from. Takes no lock. Fails with
// FalhaGitParalelo("saida_git_incompleta") when the snapshot cannot be
// faithful (a failed or cut command, an untracked file too large or outside).
base::Tarefa<FotografiaGit> fotografiaGitParalelo(const nlohmann::json& area, std::string pasta, std::string origem,
                                                   ExecutorGit executar = {});

} // namespace zerezi
