#pragma once
// Child processes awaited from a task.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"

namespace base {

struct OpcoesDeProcesso {
  // Written to the child's stdin, which is then closed; without it stdin is /dev/null.
  std::optional<std::string> entrada;
  // Empty: this process's working directory.
  std::string diretorio;
  // Set on top of this process's environment; PATH here is also where the program is looked up.
  std::vector<std::pair<std::string, std::string>> ambiente;
};

struct ResultadoDeProcesso {
  // The exit code, or 128 + the signal number when a signal ended the child.
  int status = 0;
  std::string saida;
  std::string erros;
};

// Runs argumentos[0] (looked up in PATH) to its end and collects its output.
// Cancelling, or destroying the awaiting frame, kills the child and whatever
// it started in its process group. A program that cannot start throws
// std::runtime_error.
//
// g++ 12 rejects a braced list inside a co_await operand ("array used as
// initializer"), so name the task first:
//   auto git = base::executarProcesso({"git", "status"}, opcoes);
//   auto r = co_await std::move(git);
Tarefa<ResultadoDeProcesso> executarProcesso(std::vector<std::string> argumentos, OpcoesDeProcesso opcoes = {});
Tarefa<ResultadoDeProcesso> executarProcesso(std::vector<std::string> argumentos, OpcoesDeProcesso opcoes,
                                             Cancelamento cancelamento);

// The program could not be started at all (not installed, not executable).
class ProgramaNaoIniciou : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct ResultadoPorLinhas {
  // The exit code; none when the child was stopped here (enough lines, the
  // time limit or a cancellation).
  std::optional<int> status;
  bool expirou = false;
  std::string erros;
};

// Runs argumentos[0] reading its standard output line by line (without the
// line feed) on a worker thread; `aoLer` runs there too and answers false to
// stop: the child and its group are then killed. Standard error is kept
// whole meanwhile. After `prazo` the child is killed and `expirou` set.
// Fails with ProgramaNaoIniciou when the program cannot start.
Tarefa<ResultadoPorLinhas> executarProcessoPorLinhas(std::vector<std::string> argumentos, OpcoesDeProcesso opcoes,
                                                     std::function<bool(std::string linha)> aoLer,
                                                     std::chrono::milliseconds prazo);

// For loops that reap their own child: waits up to `ms` for `pid` to end
// and reaps it, answering whether it did (its status in `status`). It wakes
// as the child ends, not at the next poll, so a loop whose pipes have closed
// does not sleep through the exit.
bool esperarFilhoAte(int pid, int& status, int ms);

// Whether a process that still runs carries the group id (zombies left to a
// late init do not count).
bool grupoVivo(int pgid);

// write(2) that never raises SIGPIPE on the application: a child that closed
// its input gives EPIPE instead.
long escreverSemSigpipe(int fd, const char* dados, std::size_t n);

} // namespace base
