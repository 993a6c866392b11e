#pragma once
// The guided git flow of one folder: every step checks its arguments before
// git (or gh) runs, so nothing the model sends can become an option, and
// answers a ResultadoGit whose text is git's output cut to the step's size
// or one of the flow's own messages.
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/ferramentas/git_paralelo.hpp"

namespace zerezi {

struct EstadoGit {
  bool repositorio = false;
  std::string branch;
  std::vector<std::string> alterados; // one porcelain status line each
  bool remoto = false;
  bool autenticado = false; // gh auth status
};

struct ResultadoGit {
  bool ok = false;
  std::string texto;
  std::string endereco; // the first https address of the text, or empty
  bool cortado = false;
  bool utf8Invalido = false;
};

// Where pull requests go; this flow knows only GitHub's gh.
enum class HospedagemGit { github };

class FluxoGit {
public:
  // An empty executor runs git here (git_paralelo::executarGitLocal). A
  // pull request is opened without first confirming the branch was pushed.
  FluxoGit(std::string pasta, HospedagemGit hospedagem, ExecutorGit executor = {});

  base::Tarefa<EstadoGit> estado();
  base::Tarefa<ResultadoGit> diff(bool preparado);
  base::Tarefa<ResultadoGit> criarBranch(std::string nome);
  base::Tarefa<ResultadoGit> commit(std::string mensagem);
  base::Tarefa<ResultadoGit> push();
  base::Tarefa<ResultadoGit> abrirPr(std::string corpo, std::string titulo);
  base::Tarefa<ResultadoGit> historico(std::string arquivo, int limite);
  base::Tarefa<ResultadoGit> mostrar(std::string ref);
  base::Tarefa<ResultadoGit> restaurar(std::vector<std::string> caminhos, std::string origem);
  base::Tarefa<ResultadoGit> guardar(std::string descricao);
  base::Tarefa<ResultadoGit> retomarGuardado();
  base::Tarefa<ResultadoGit> guardados();

  // The limit a step's text is cut at unless it names its own.
  static constexpr std::size_t kLimitePadrao = 1200;

  // Whether `ref` may name a commit for show and restore.
  static bool referenciaValida(const std::string& ref);

private:
  struct Passo {
    std::string programa = "git";
    std::vector<std::string> argumentos;
    std::size_t limite = kLimitePadrao;
    bool manterFormato = false;
  };
  base::Tarefa<ResultadoGit> _rodar(Passo passo);

  std::string pasta_;
  HospedagemGit hospedagem_;
  ExecutorGit executor_;
};

} // namespace zerezi
