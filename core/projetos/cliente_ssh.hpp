#pragma once
// An open SSH connection and the channels it opens: what the terminal, the
// remote checkpoints and the project metrics run commands through. The SSH
// client provides it; tests use fakes.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/tarefa.hpp"

namespace zerezi {

// A shell channel with a pseudo-terminal. The callbacks run on the main loop.
class CanalDeShell {
public:
  virtual ~CanalDeShell() = default;
  // Output bytes as they come; `doErro` for the error stream.
  std::function<void(std::string_view bytes, bool doErro)> aoReceber;
  // Once, when the channel ended for whatever reason.
  std::function<void()> aoTerminar;
  virtual void escrever(std::string_view bytes) = 0;
  virtual void redimensionar(int colunas, int linhas) = 0;
  // Sends KILL and closes; the end is reported through aoTerminar.
  virtual void encerrar() = 0;
};

// A command without a terminal whose output arrives as it comes; its
// standard input is closed at once.
class CanalDeExecucao : public CanalDeShell {
public:
  // The exit status, once it ended; none before, or when a signal ended it.
  virtual std::optional<int> status() const = 0;
  // Sends a signal by name ("TERM") to the command.
  virtual void sinalizar(const std::string& sinal) = 0;
};

// A listener on the server's loopback whose connections come back over the
// SSH connection (a remote forward); each one arrives as a byte channel.
class EncaminhamentoRemoto {
public:
  virtual ~EncaminhamentoRemoto() = default;
  // The port the server chose.
  virtual int porta() const = 0;
  std::function<void(std::unique_ptr<CanalDeShell>)> aoChegar;
  // Cancels the listener; never fails, a second call does nothing.
  virtual void fechar() = 0;
};

// A command's channel without a pseudo-terminal, its error stream apart. The
// callbacks run on the main loop.
class CanalDeComando {
public:
  virtual ~CanalDeComando() = default;
  std::function<void(std::string_view bytes, bool doErro)> aoReceber;
  // Once, when the channel ended for whatever reason: the exit status the
  // server reported, none when it reported none.
  std::function<void(std::optional<int> status)> aoTerminar;
  virtual void escrever(std::string_view bytes) = 0;
  // The end of the input, once everything written before it is sent.
  virtual void fecharEntrada() = 0;
  // Sends TERM and closes; the end is reported through aoTerminar.
  virtual void encerrar() = 0;
};

struct SaidaDaExecucao {
  std::string saida;
  std::string erros;
  int status = 0;
};

// An open SSH connection.
class ClienteSsh {
public:
  virtual ~ClienteSsh() = default;
  virtual bool aberto() const = 0;
  // Runs a shell command on the server and answers its output bytes.
  virtual base::Tarefa<std::string> executar(std::string comando) = 0;
  // The same with the error stream and the exit status.
  virtual base::Tarefa<SaidaDaExecucao> executarComStatus(std::string comando);
  // A shell on a pseudo-terminal of type xterm-256color.
  virtual base::Tarefa<std::unique_ptr<CanalDeShell>> abrirShell(int colunas, int linhas);
  // A command whose output streams; the clients that cannot raise.
  virtual base::Tarefa<std::unique_ptr<CanalDeExecucao>> abrirExecucao(std::string comando);
  // Listens on 127.0.0.1 of the server at a port it chooses; raises when
  // the server refuses.
  virtual base::Tarefa<std::unique_ptr<EncaminhamentoRemoto>> encaminharDoServidor();
  // Runs a shell command on the server with its output streamed and an input.
  virtual base::Tarefa<std::unique_ptr<CanalDeComando>> abrirComando(std::string comando);
  virtual void fechar() = 0;
  // Told once on the main loop when the connection ends by itself (the
  // server went away, the network dropped), not after `fechar`.
  std::function<void()> aoEncerrar;
};

} // namespace zerezi
