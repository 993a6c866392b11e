#pragma once
// The one way the application runs git, gh and glab on this machine: a
// closed environment, a hardened command line (no pager, hooks, file-system
// monitor, filters, merge drivers, credential programs or prompts), both
// outputs capped, a time budget, and the reference check the flows share.
#include <chrono>
#include <functional>
#include <map>
#include <optional>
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

// The time budget of a git call ran out; `prazo` is the budget.
class PrazoGitEsgotado : public std::runtime_error {
public:
  PrazoGitEsgotado(std::string texto, std::chrono::milliseconds prazo);
  std::chrono::milliseconds prazo;
};

// One finished command. Standard error keeps at most its first
// kLimiteSaidaGit bytes, standard output at most the call's cap.
struct SaidaProcessoGit {
  int pid = 0;
  int codigoSaida = 0;
  std::string saida;
  std::string erros;
  bool truncada = false;
  bool utf8Invalido = false;
};

inline constexpr std::size_t kLimiteSaidaGit = 524288;
// The cap of an answer that grows with the project (a listing, a whole tree's
// status or diff): room for a real project's, and still a bound on memory.
inline constexpr std::size_t kLimiteListagemGit = 67108864;
inline constexpr std::chrono::milliseconds kPrazoGitPadrao{180000};

SaidaProcessoGit resultadoProcessoGit(int pid, int codigoSaida, std::string saida, std::string erros, bool truncada,
                                      bool utf8Invalido);
inline bool saidaGitTruncada(const SaidaProcessoGit& r) { return r.truncada; }
inline bool utf8GitInvalido(const SaidaProcessoGit& r) { return r.utf8Invalido; }

using AmbienteGit = std::map<std::string, std::string>;

// The runner. `ambiente` is laid over the base environment (the four GIT_
// prompt and editor variables still win); `prazo` covers the pre-flight
// queries too; `tetoDaSaida` caps standard output. A non-zero exit is a
// result; refusals throw FalhaGitParalelo, the budget PrazoGitEsgotado.
base::Tarefa<SaidaProcessoGit> executarGitLocal(std::string programa, std::vector<std::string> argumentos,
                                                std::optional<std::string> pasta, AmbienteGit ambiente = {},
                                                std::chrono::milliseconds prazo = kPrazoGitPadrao,
                                                std::size_t tetoDaSaida = kLimiteSaidaGit);

// A replaceable runner: (program, arguments, folder) to result.
using ExecutorGitParalelo = std::function<base::Tarefa<SaidaProcessoGit>(
    std::string programa, std::vector<std::string> argumentos, std::string pasta)>;
// The runner with the listing cap: the parallel areas read whole trees.
ExecutorGitParalelo executorGitLocal();

// Only the named variables of this process's environment, and LC_*.
AmbienteGit ambienteBaseGit();
// Where git, gh or glab is on the PATH of `ambiente` (real path, executable);
// any other name comes back unchanged. Throws "cli_git_ausente".
std::string resolverExecutavelGit(const std::string& programa, const AmbienteGit& ambiente);

// A branch or reference name safe to hand to git.
bool referenciaGitSegura(const std::string& nome);

// Runs a program (git or gh) with its arguments in a folder, answering the
// plain process record; the git tools and their flow hold one.
using ExecutorGit = std::function<base::Tarefa<base::ResultadoDeProcesso>(
    std::string programa, std::vector<std::string> argumentos, std::string pasta)>;

namespace git_paralelo {

// Seconds before a local run is stopped.
inline constexpr int kPrazoSegundos = 180;

// The runner above, in the shape of ExecutorGit, with literal pathspecs and
// no colour for git; a program that is not installed fails as one that did
// not start (base::ProgramaNaoIniciou). Standard output is read up to the
// listing cap, and one past it fails "saida_git_grande" rather than come
// back cut, since callers parse it whole.
base::Tarefa<base::ResultadoDeProcesso> executarGitLocal(std::string programa, std::vector<std::string> argumentos,
                                                         std::string pasta);

using zerezi::referenciaGitSegura;

// The options put before a local git sub-command for the given names of
// configured filters and merge drivers, for callers that start git with
// input of their own (the runner closes stdin).
std::vector<std::string> opcoesEndurecidas(const std::vector<std::string>& filtros,
                                           const std::vector<std::string>& drivers);

} // namespace git_paralelo
} // namespace zerezi
