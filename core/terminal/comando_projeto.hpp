#pragma once
// git for one project on behalf of the project memory and the checkpoints:
// in the project's folder, or on its SSH host through a client already
// connected there. One time limit per run, a byte cap per stream, a
// hardened command line and environment, and the caller's check before and
// after every step. Beside it: a bounded read of one project file that
// refuses links, POSIX quoting and the masking of secrets in texts.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/processo.hpp"
#include "base/tarefa.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {

class ClienteSsh;
class ClienteSftp;

struct ResultadoDoComandoProjeto {
  int status = 0;
  std::string saida; // text, or raw bytes when asked for
  std::string erros;
  int pid = 0; // always 0
};

struct OpcoesDoComandoProjeto {
  std::vector<std::pair<std::string, std::string>> ambiente;
  bool binario = false;
  std::optional<std::string> entrada;
  std::size_t teto = 131072;
  // The whole run's time limit; tests shorten it.
  std::chrono::milliseconds prazo{std::chrono::seconds(8)};
};

// One command on an SSH host within a time limit: its input closed, each
// stream capped, the channel closed (TERM) past the limit. Fails with
// "project_command_timeout" or "project_output_limit".
base::Tarefa<ResultadoDoComandoProjeto> executarNoHostComPrazo(std::shared_ptr<ClienteSsh> ssh, std::string linha,
                                                              std::chrono::milliseconds prazo,
                                                              std::size_t teto = 1048576);

class ComandoProjeto {
public:
  static constexpr std::size_t kMaiorEntrada = 16777216;

  ComandoProjeto(Projeto projeto, std::shared_ptr<ClienteSsh> ssh, std::function<void()> validar);

  // Failures are errors whose text is a fixed code: "executor_unavailable",
  // "project_output_limit", "project_command_timeout".
  base::Tarefa<ResultadoDoComandoProjeto> git(std::vector<std::string> argumentos, OpcoesDoComandoProjeto opcoes = {});
  // Standard output without trailing white space; "git_operation_failed" on a
  // non-zero exit.
  base::Tarefa<std::string> texto(std::vector<std::string> argumentos,
                                  std::vector<std::pair<std::string, std::string>> ambiente = {},
                                  std::optional<std::string> entrada = {});
  // The short status with the branch; empty outside a repository.
  base::Tarefa<std::string> estado();

  static std::string citar(const std::string& texto);
  static std::string redigirSegredos(const std::string& texto);
  // The command line a run on the SSH host sends, for the given arguments.
  static std::string linhaRemota(const std::string& pasta, const std::vector<std::pair<std::string, std::string>>& variaveis,
                                 const std::vector<std::string>& argumentos);
  // The bytes of a project file, none when it does not exist; over SFTP for
  // an SSH project ("executor_unavailable" without a session).
  static base::Tarefa<std::optional<std::string>> lerLimitado(Projeto projeto, std::string relativo,
                                                              ClienteSftp* sftp, std::function<void()> validar,
                                                              std::size_t teto = 8388608);
  static base::Tarefa<std::optional<std::string>> lerLimitado(Projeto projeto, std::string relativo,
                                                              std::function<void()> validar,
                                                              std::size_t teto = 8388608);
  static constexpr std::chrono::seconds kPrazoDaLeituraSftp{15};

private:
  Projeto projeto_;
  std::shared_ptr<ClienteSsh> ssh_;
  std::function<void()> validar_;
};

} // namespace zerezi
