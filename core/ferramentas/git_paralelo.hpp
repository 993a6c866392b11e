#pragma once
// Local git as the AI's tools run it: a hardened command line (no pager,
// hooks, file-system monitor, filters, merge drivers or credential prompts),
// a deadline, and the reference check the flow's steps share.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/processo.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

// A git failure that ends the operation instead of becoming a result: its
// text is the code, then ": " and the detail when there is one.
class FalhaGitParalelo : public std::runtime_error {
public:
  explicit FalhaGitParalelo(std::string codigo, std::string detalhe = {});
  std::string codigo;
  std::string detalhe;
};

// Runs a program (git or gh) with its arguments in a folder.
using ExecutorGit = std::function<base::Tarefa<base::ResultadoDeProcesso>(
    std::string programa, std::vector<std::string> argumentos, std::string pasta)>;

namespace git_paralelo {

// Seconds before a local run is stopped.
inline constexpr int kPrazoSegundos = 180;

// The local runner. For git the hardening options go first, the folder's
// filters and merge drivers are emptied, and a commit-making sub-command in
// a repository that signs commits raises FalhaGitParalelo("assinatura_git").
// Past the deadline it fails with "Prazo do Git esgotado".
base::Tarefa<base::ResultadoDeProcesso> executarGitLocal(std::string programa, std::vector<std::string> argumentos,
                                                         std::string pasta);

// A branch name safe to push as refs/heads/<nome>.
bool referenciaGitSegura(const std::string& nome);

// The options put before every local git sub-command, for the given names of
// configured filters and merge drivers.
std::vector<std::string> opcoesEndurecidas(const std::vector<std::string>& filtros,
                                           const std::vector<std::string>& drivers);

} // namespace git_paralelo
} // namespace zerezi
