#pragma once
// Child processes awaited from a task.
#include <optional>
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

} // namespace base
