#pragma once
// A fresh worktree area made byte-identical to the real project for every
// tracked file the project's photo holds, its own index refreshed for the
// rewritten files without any filter, hook or file-system monitor, proved to
// still describe HEAD's tree, and the real project proved unchanged.
// Failures are ErroDeEstado with one of the "checkpoint_*" codes.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/checkpoints/foto_arquivos_runtime.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {

struct ResultadoGitPrivado {
  bool ok = false;
  std::optional<int> codigo;
  std::string saida;
};

using PrazoDoAlinhamento = std::chrono::steady_clock::time_point;

// git with "--literal-pathspecs" and the arguments, until `prazo`: stdout
// at most 8 MiB and stderr 64 KiB (beyond either the child is killed), a
// failed result carrying no reason. A killed git that does not end within
// 2 s raises "checkpoint_private_git_not_terminated".
base::Tarefa<ResultadoGitPrivado> gitPrivadoLimitado(std::string pasta, std::vector<std::string> argumentos,
                                                     PrazoDoAlinhamento prazo);

// Refreshes the area's own index for the rewritten paths (relative, "/"
// separated) and checks it still writes HEAD's tree. Nothing runs when
// there is nothing rewritten.
base::Tarefa<void> refrescarIndicePrivado(std::string area, std::vector<std::string> reescritos,
                                          std::function<void()> validar, PrazoDoAlinhamento prazo);

// The whole alignment, 45 s at most; `fotoDoProjeto` is the photo of
// `raizReal` taken before the worktree was added, and must outlive the
// task. Answers the photo of the area once aligned.
base::Tarefa<FotoArquivosRuntime> alinharAreaAoProjeto(std::string raizReal, std::string area, Projeto projeto,
                                                       const FotoArquivosRuntime& fotoDoProjeto);

} // namespace zerezi
