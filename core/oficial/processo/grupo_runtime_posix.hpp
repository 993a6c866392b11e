#pragma once
// A coding-agent tool run as the leader of its own process group: its output
// read line by line on the main loop, and its end reaching everything it
// started, checked by the group id until nothing of it is left. Where the
// program runs on another machine, a wrapper script makes the group and
// short control commands end and check it.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi {

class ClienteSsh;

class GrupoRuntimePosix {
public:
  struct Inicio {
    std::string programa;
    std::vector<std::string> argumentos;
    std::string pasta;
    // On top of this process's environment.
    std::vector<std::pair<std::string, std::string>> ambiente;
    // Written to standard input, which is then closed; none: stdin is /dev/null.
    std::optional<std::string> entrada;
    // Keeps standard input open for `escrever` (a request-and-reply service).
    bool entradaAberta = false;
    // `ambiente` is the child's whole environment: nothing is inherited.
    bool semHeranca = false;
  };

  // Raises std::runtime_error when the program cannot start.
  static std::unique_ptr<GrupoRuntimePosix> iniciar(const Inicio& inicio);
  // Kills whatever of the group is still there.
  ~GrupoRuntimePosix();
  GrupoRuntimePosix(const GrupoRuntimePosix&) = delete;
  GrupoRuntimePosix& operator=(const GrupoRuntimePosix&) = delete;

  // The leader's pid, which is also the group id.
  int pid() const { return pid_; }
  // The next line of standard output (UTF-8 repaired, without its line
  // break), none once it has ended.
  base::Tarefa<std::optional<std::string>> proximaLinha();
  // Writes to standard input (only with `entradaAberta`).
  base::Tarefa<void> escrever(std::string texto);
  // The leader's exit code, 128 + signal when a signal ended it.
  base::Tarefa<int> aguardarSaida();
  // Standard error so far.
  const std::string& erros() const;
  // Sends the group SIGTERM, then SIGKILL once `prazo` passed, and answers
  // whether no process of the group is left. Shared: later calls get the
  // same answer.
  base::Tarefa<bool> encerrarEConferir(std::chrono::milliseconds prazo = std::chrono::milliseconds(2000));

  // Whether any process still carries the group id.
  static bool grupoVivo(int pgid);

  // ---- a program run elsewhere (an SSH host), known by two files there ----
  // The script (for "sh -c") whose shell leads a new session and group,
  // writes its pid to `arquivoDoPid` and waits about 10 s for
  // `arquivoDeLiberacao` before it runs the command; status 125 without it.
  static std::string envolver(const std::string& comando, const std::string& arquivoDoPid,
                              const std::string& arquivoDeLiberacao);
  // One short command on the host under /bin/sh, its standard output; fails
  // with "controle" on a status other than 0 or more than 8,192 bytes.
  static base::Tarefa<std::string> controlarSsh(ClienteSsh* cliente, std::string comando);

  // The group of a wrapped command, through its files and control commands
  // where it runs.
  class PorArquivos {
  public:
    struct Operacoes {
      // None while the pid file is not there.
      std::function<base::Tarefa<std::optional<std::string>>()> lerPid;
      std::function<base::Tarefa<void>()> liberar;
      std::function<base::Tarefa<std::string>(std::string comando)> controlar;
    };
    explicit PorArquivos(Operacoes operacoes);
    // Takes the group id once the wrapper wrote it (5 s at most), checks it
    // leads its own group, then lets the command go.
    base::Tarefa<void> admitir();
    // TERM, KILL after 600 ms, then 3 s for `ps` to show no member left;
    // fails when one survives. Once: later calls share the outcome.
    base::Tarefa<void> encerrarEConferir();
    std::optional<long long> grupo() const;

  private:
    struct Estado;
    std::shared_ptr<Estado> e_;
  };

private:
  struct Estado;
  explicit GrupoRuntimePosix(std::shared_ptr<Estado> estado, int pid);

  std::shared_ptr<Estado> e_;
  int pid_ = 0;
  std::optional<bool> encerrado_;
};

} // namespace zerezi
