#pragma once
// Lends the turn's local MCP bridge to a tool running on an SSH server: the
// server listens on its own 127.0.0.1 at a port it chooses, and each
// connection made there comes back through the conversation's SSH
// connection and is joined to a new loopback connection to the bridge.
// Nothing listens on a network address of either machine.
#include <cstddef>
#include <memory>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class ClienteSsh;

class PonteRemotaRuntime {
public:
  static constexpr std::size_t kMaximoDeLigacoes = 16;

  // Raises with "O servidor recusou a ponte privada de aprovação." when the
  // server refuses the listener.
  static base::Tarefa<std::unique_ptr<PonteRemotaRuntime>> abrir(ClienteSsh& cliente, int portaLocal);
  ~PonteRemotaRuntime();
  PonteRemotaRuntime(const PonteRemotaRuntime&) = delete;
  PonteRemotaRuntime& operator=(const PonteRemotaRuntime&) = delete;

  int portaRemota() const;
  // A bridge address with its port replaced by the server-side one.
  std::string urlDe(const std::string& urlLocal) const;
  // Connections being served now.
  std::size_t ligacoes() const;
  // Ends the listener and every connection; a second call does nothing.
  void fechar();

  struct Estado;

private:
  explicit PonteRemotaRuntime(std::shared_ptr<Estado> e);
  std::shared_ptr<Estado> e_;
};

// The port of a loopback address "http://127.0.0.1:<port>/…", or 0.
int portaDoEndereco(const std::string& url);

} // namespace zerezi
