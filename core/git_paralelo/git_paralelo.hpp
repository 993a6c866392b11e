#pragma once
// The git areas of parallel tasks: a worktree of the project on a branch of
// its own ("zerezi/<slug>-<id>"), checked against its record, rebased onto
// the base branch and merged back. Changes of a repository are serialised in
// this process by one first-come queue and across processes by an advisory
// lock on "zerezi-paralelo.lock" in the repository's common git folder.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "core/git/git_fotografia.hpp"
#include "core/git/git_paralelo.hpp"

namespace zerezi {

// A parallel task's git area, as kept in the task record.
struct AreaGitParalela {
  std::string id;
  std::string origem;
  std::string caminho;
  std::string branch;
  std::string branch_base;
  std::string commit_base;

  nlohmann::ordered_json toJson() const;
  // No area for anything but an object with the six texts, a full commit id
  // and safe branch names.
  static std::optional<AreaGitParalela> deJson(const nlohmann::ordered_json &valor);
};

// Throws to abort a long operation between its steps.
using ConferenciaGitParalela = std::function<void()>;

class GitParalelo {
public:
  explicit GitParalelo(ExecutorGitParalelo executar = executorGitLocal());

  base::Tarefa<AreaGitParalela> criar(ConferenciaGitParalela conferir, std::string titulo, std::string pastaProjeto,
                                      std::string raizAreas, std::function<base::Tarefa<void>()> revalidar = {});
  base::Tarefa<void> validar(AreaGitParalela area);
  base::Tarefa<void> validarDestino(AreaGitParalela area);
  // `validar` for the area as a task record keeps it (its compact JSON); a
  // record that is no area, or an area that moved, fails with the sentence
  // the person reads.
  base::Tarefa<void> validarGravada(std::string areaJson);
  // "merge", "rebase" or "" when nothing is pending in the folder.
  base::Tarefa<std::string> operacaoPendente(std::string pasta);
  base::Tarefa<SaidaProcessoGit> finalizarOperacao(AreaGitParalela area, bool abortar, ConferenciaGitParalela conferir,
                                                   bool noProjeto);
  base::Tarefa<SaidaProcessoGit> rebase(AreaGitParalela area, ConferenciaGitParalela conferir);
  base::Tarefa<SaidaProcessoGit> integrar(AreaGitParalela area, ConferenciaGitParalela conferir);

  // The snapshot of the area's two folders a person approves, through this
  // object's runner; a cut or non-UTF-8 output fails "saida_git_incompleta".
  base::Tarefa<FotografiaGit> fotografar(AreaGitParalela area);
  // Under the lock of the area's project: `preparar` between two checks, a
  // fresh snapshot, and `acao` only when its signature is still `assinatura`
  // (else "destino_mudou", `acao` untouched).
  base::Tarefa<void> executarConfirmado(AreaGitParalela area, std::string assinatura,
                                        std::function<base::Tarefa<void>()> acao, ConferenciaGitParalela conferir,
                                        std::function<base::Tarefa<void>()> preparar = {});

  // Runs `acao` holding the repository's lock. Called again from inside a
  // held lock of the same repository it runs at once; of another, it fails
  // with "destino_mudou". Another process holding the lock fails at once
  // with the file-system error.
  base::Tarefa<void> exclusivo(std::string pasta, std::function<base::Tarefa<void>()> acao);

  // git with "--no-pager" in the folder, whatever its exit.
  base::Tarefa<SaidaProcessoGit> git(std::string pasta, std::vector<std::string> argumentos);
  // The trimmed output; a non-zero exit fails with "git", a cut or non-UTF-8
  // output with "saida_git_incompleta".
  base::Tarefa<std::string> ler(std::string pasta, std::vector<std::string> argumentos);

  // The slug a title gives to its branch name.
  static std::string slugDoTitulo(const std::string &titulo);

private:
  base::Tarefa<void> limpo(std::string pasta);

  // The bodies run on a copy, so a task outlives the object that started it.
  static base::Tarefa<SaidaProcessoGit> gitEm(GitParalelo eu, std::string pasta, std::vector<std::string> argumentos);
  static base::Tarefa<std::string> lerEm(GitParalelo eu, std::string pasta, std::vector<std::string> argumentos);
  static base::Tarefa<std::string> operacaoPendenteEm(GitParalelo eu, std::string pasta);
  static base::Tarefa<void> limpoEm(GitParalelo eu, std::string pasta);
  static base::Tarefa<void> exclusivoEm(GitParalelo eu, std::string pasta, std::function<base::Tarefa<void>()> acao);
  static base::Tarefa<AreaGitParalela> criarEm(GitParalelo eu, ConferenciaGitParalela conferir, std::string titulo,
                                               std::string pastaProjeto, std::string raizAreas,
                                               std::function<base::Tarefa<void>()> revalidar);
  static base::Tarefa<void> validarEm(GitParalelo eu, AreaGitParalela area);
  static base::Tarefa<void> validarDestinoEm(GitParalelo eu, AreaGitParalela area);
  static base::Tarefa<FotografiaGit> fotografarEm(GitParalelo eu, AreaGitParalela area);
  static base::Tarefa<void> executarConfirmadoEm(GitParalelo eu, AreaGitParalela area, std::string assinatura,
                                                 std::function<base::Tarefa<void>()> acao,
                                                 ConferenciaGitParalela conferir,
                                                 std::function<base::Tarefa<void>()> preparar);
  static base::Tarefa<void> validarGravadaEm(GitParalelo eu, std::string areaJson);
  static base::Tarefa<SaidaProcessoGit> rebaseEm(GitParalelo eu, AreaGitParalela area, ConferenciaGitParalela conferir);
  static base::Tarefa<SaidaProcessoGit> integrarEm(GitParalelo eu, AreaGitParalela area,
                                                   ConferenciaGitParalela conferir);
  static base::Tarefa<SaidaProcessoGit> finalizarOperacaoEm(GitParalelo eu, AreaGitParalela area, bool abortar,
                                                            ConferenciaGitParalela conferir, bool noProjeto);

  ExecutorGitParalelo executar_;
};

} // namespace zerezi

namespace zerezi {

// What the person reads for a failure of the parallel areas, translated: a
// known code gives its sentence, another "Git: <detail>", any other failure
// its own text.
std::string mensagemGitParalelo(const std::exception &falha);

} // namespace zerezi
