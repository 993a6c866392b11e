#pragma once
// The guided git flow of one folder: every step checks its arguments before
// git (or gh / glab) runs, so nothing the model or a server sends can become
// an option, and answers a ResultadoGit whose text is git's output cut to the
// step's size or one of the flow's own messages.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/git/git_paralelo.hpp"

namespace zerezi {

struct EstadoGit {
  bool repositorio = false;
  std::string branch;
  std::vector<std::string> arquivos; // one porcelain status line each
  bool temRemoto = false;
  bool autenticado = false; // the hosting tool's auth status
};

struct ResultadoGit {
  bool ok = false;
  std::string texto;
  std::string url; // the first https address of the full output, or empty
  bool truncada = false;
  bool utf8Invalido = false;
};

// Where pull and merge requests go: glab for gitlab, gh otherwise.
enum class HospedagemGit { github, gitlab };

struct ConteudoConflitoGit {
  std::string caminho;
  std::string base;  // stage 1, empty when the file was added on both sides
  std::string nossa; // stage 2
  std::string deles; // stage 3
};

struct CheckPullRequest {
  std::string nome;
  std::string situacao;
  std::string url;
  bool terminouBem() const;
  std::optional<std::int64_t> execucaoId() const;
};

struct EstadoPullRequest {
  bool existe = false;
  std::int64_t numero = 0;
  std::string url, estado, revisao, mesclavel;
  std::vector<CheckPullRequest> checks;
  bool ciAprovada() const;
};

class FluxoGit {
public:
  // An empty executor runs here (git_paralelo::executarGitLocal). With
  // `exigirPushConfirmado` a request is opened only for a branch whose head
  // is exactly what origin holds.
  FluxoGit(std::string pasta, HospedagemGit hospedagem = HospedagemGit::github, ExecutorGit executor = {},
           bool exigirPushConfirmado = false);

  // Throws FalhaGitParalelo("saida_git_incompleta") when a state command fails.
  base::Tarefa<EstadoGit> estado(bool conferirAutenticacao = true);
  base::Tarefa<ResultadoGit> diff(bool preparado = false);
  base::Tarefa<ResultadoGit> criarBranch(std::string nome);
  base::Tarefa<ResultadoGit> commit(std::string mensagem);
  base::Tarefa<ResultadoGit> push();
  base::Tarefa<ResultadoGit> historico(std::string arquivo, int limite);
  base::Tarefa<ResultadoGit> mostrar(std::string ref);
  base::Tarefa<ResultadoGit> restaurar(std::vector<std::string> caminhos, std::string origem);
  base::Tarefa<ResultadoGit> guardar(std::string descricao);
  base::Tarefa<ResultadoGit> retomarGuardado();
  base::Tarefa<ResultadoGit> guardados();

  base::Tarefa<std::vector<std::string>> conflitos();
  base::Tarefa<std::optional<ConteudoConflitoGit>> carregarConflito(std::string caminho);
  // Writes the result with a backup of the previous file under the git path
  // "zerezi-conflicts" and stages it; a failed stage puts the file back.
  base::Tarefa<ResultadoGit> resolverConflito(std::string caminho, std::string conteudo);

  base::Tarefa<ResultadoGit> abrirPr(std::string corpo, std::string titulo);
  base::Tarefa<EstadoPullRequest> pullRequestAtual();
  base::Tarefa<ResultadoGit> comentarPr(std::string comentario);
  base::Tarefa<ResultadoGit> comentarLinhaPr(std::string caminho, std::string comentario, int linha);
  base::Tarefa<ResultadoGit> diffDaPr();
  base::Tarefa<ResultadoGit> mesclarPr(std::string estrategia = "squash");
  base::Tarefa<ResultadoGit> reexecutarCheck(CheckPullRequest check);
  base::Tarefa<ResultadoGit> atualizarComBase(std::string base);

  static std::string sugerirMensagem(const EstadoGit& estado);
  static std::string urlNoTexto(const std::string& texto);
  // Whether `ref` may name a commit for show and restore.
  static bool referenciaValida(const std::string& ref);
  // A relative path inside the folder, slashes only, never through .git.
  static std::optional<std::string> caminhoRelativoSeguro(const std::string& caminho);
  // Reads a request's JSON as gh or glab print it; the unread state on any fault.
  static EstadoPullRequest lerPullRequest(const std::string& json, HospedagemGit hospedagem);

  // The limit a step's text is cut at unless it names its own.
  static constexpr std::size_t kLimitePadrao = 1200;

private:
  struct Passo {
    std::string programa = "git";
    std::vector<std::string> argumentos;
    std::size_t limite = kLimitePadrao;
    bool manterFormato = false;
  };
  base::Tarefa<ResultadoGit> _rodar(Passo passo);
  base::Tarefa<std::optional<std::string>> _branchAtualDaPr();
  base::Tarefa<bool> _pushConfirmado(std::string branch);
  base::Tarefa<void> _aplicarModo(std::string caminho, std::optional<unsigned> modo);
  const char* _cli() const { return hospedagem_ == HospedagemGit::gitlab ? "glab" : "gh"; }

  std::string pasta_;
  HospedagemGit hospedagem_;
  ExecutorGit executor_;
  bool exigirPushConfirmado_;
};

// A flow text for the interface: the flow's own messages translated, git's
// output as it came.
std::string localizarSaidaGit(const std::string& texto);

} // namespace zerezi
