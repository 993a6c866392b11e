#pragma once
// git, gh and glab with the hosting token the person stored for the current
// account. The token reaches the child only through its environment (an
// HTTP header in environment-only configuration for git, the tools' token
// variables for gh and glab) and is masked out of everything that comes back,
// error texts included.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/processo.hpp"
#include "base/tarefa.hpp"
#include "core/git/git_paralelo.hpp"

namespace zerezi {

using ParesDeAmbiente = std::vector<std::pair<std::string, std::string>>;
using ExecutorGitComAmbiente = std::function<base::Tarefa<base::ResultadoDeProcesso>(
    std::string programa, std::vector<std::string> argumentos, std::string pasta, ParesDeAmbiente ambiente)>;

class CredenciaisGit {
public:
  static constexpr const char* kHostGithub = "github.com";
  static constexpr const char* kHostGitlab = "gitlab.com";

  // An empty executor runs the hardened local git (and gh, glab) with the
  // environment added.
  CredenciaisGit(std::string dono, std::function<std::string()> donoAtual,
                 std::function<base::Tarefa<std::optional<std::string>>(std::string chave)> lerSegredo,
                 std::function<base::Tarefa<void>(std::string chave, std::string valor)> gravarSegredo,
                 ExecutorGitComAmbiente executor = {});

  // Same shape as ExecutorGit, so a FluxoGit can run through it.
  base::Tarefa<base::ResultadoDeProcesso> executar(std::string programa, std::vector<std::string> argumentos,
                                                   std::string pasta);
  ExecutorGit comoExecutor();

  base::Tarefa<void> salvar(std::string host, std::string token);
  // FalhaGitParalelo("conta") once the account is no longer the owner; for good.
  void conferir();

  // The host of a remote of one of the two services, or none.
  static std::optional<std::string> hostDoRemoto(const std::string& endereco);
  // Where the host's token is kept; "host_git" for any other host.
  std::string chave(const std::string& host) const;
  // Every form in which the token could leak replaced by "[redigido]".
  static std::string semToken(std::string texto, const std::string& token);

private:
  base::Tarefa<std::vector<std::string>> _nomesConfigurados(std::string pasta, std::string padrao);

  std::string dono_;
  std::function<std::string()> donoAtual_;
  std::function<base::Tarefa<std::optional<std::string>>(std::string)> lerSegredo_;
  std::function<base::Tarefa<void>(std::string, std::string)> gravarSegredo_;
  ExecutorGitComAmbiente executor_;
  bool revogada_ = false;
};

// The local runner with extra environment variables: git hardened like
// git_paralelo::executarGitLocal, every run stopped after its deadline.
base::Tarefa<base::ResultadoDeProcesso> executarGitComAmbiente(std::string programa, std::vector<std::string> argumentos,
                                                               std::string pasta, ParesDeAmbiente ambiente);

} // namespace zerezi
