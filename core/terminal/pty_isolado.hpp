#pragma once
// A local shell on a pseudo-terminal, served by a worker thread of its own
// that reads the terminal, batches the output every 8 ms and posts it to the
// main loop; writes, resizes and the kill travel to it as messages. The handle
// lives on the main loop and decodes the output as UTF-8 there.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/tarefa.hpp"

namespace zerezi {

namespace pty_detalhe {
struct Canal;
struct Mensagem;
} // namespace pty_detalhe

// Output bytes as text, a character split between batches decoded whole and
// ill-formed bytes replaced.
class DecodificadorUtf8 {
public:
  std::string decodificar(std::string_view bytes);
  // What is left of a split character, replaced.
  std::string fechar();

private:
  std::string resto_;
};

class PtyIsolado {
public:
  // Raises std::runtime_error with the worker's start failure.
  static base::Tarefa<std::unique_ptr<PtyIsolado>> iniciar(std::string shell,
                                                           std::map<std::string, std::string> ambiente,
                                                           int colunas, int linhas, std::string pasta);
  // Ends the shell's session if it still runs.
  ~PtyIsolado();
  PtyIsolado(const PtyIsolado&) = delete;
  PtyIsolado& operator=(const PtyIsolado&) = delete;

  int pid() const { return pid_; }
  // Decoded output, in order; then the exit code, once. Called on the main loop.
  std::function<void(std::string_view)> aoReceber;
  std::function<void(int codigo)> aoTerminar;
  // Called when the worker takes write number `n`: output posted after this
  // was read after those bytes went to the shell.
  std::function<void(std::uint64_t n)> aoEscrever;
  const std::optional<int>& codigoDeSaida() const { return codigo_; }

  // Answers the write's number.
  std::uint64_t write(std::string_view bytes);
  void resize(int linhas, int colunas);
  // Ends the shell and everything else in its session; false when the shell
  // had already ended.
  bool kill();

private:
  friend struct pty_detalhe::Canal;
  PtyIsolado(std::shared_ptr<pty_detalhe::Canal> canal, int pid);
  void receber(pty_detalhe::Mensagem& m);
  void terminar(int codigo);

  std::shared_ptr<pty_detalhe::Canal> canal_;
  int pid_ = -1;
  std::uint64_t escritas_ = 0;
  std::optional<int> codigo_;
  DecodificadorUtf8 decodificador_;
};

} // namespace zerezi
