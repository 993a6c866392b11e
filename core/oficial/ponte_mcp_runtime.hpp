#pragma once
// The per-turn MCP server that lends an installed coding-agent tool the
// application's tools: HTTP on the IPv4 loopback only, every request
// carrying the turn's bearer token (handed to the tool through its
// environment or a 0600 file, never its command line). Each call goes to the
// turn's tool executor; its result is queued for the answer.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/oficial/invocacao_runtime.hpp"
#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

class PonteMcpDoRuntime {
public:
  using Executor = std::function<base::Tarefa<RespostaFerramenta>(PedidoFerramenta)>;

  // Raises std::runtime_error when it cannot listen.
  static std::unique_ptr<PonteMcpDoRuntime> abrir(std::vector<FerramentaSpec> ferramentas, Executor executor);
  ~PonteMcpDoRuntime();
  PonteMcpDoRuntime(const PonteMcpDoRuntime&) = delete;
  PonteMcpDoRuntime& operator=(const PonteMcpDoRuntime&) = delete;

  const std::string& token() const;
  // ("zerezi_zerezi", "http://127.0.0.1:<port>/mcp/zerezi").
  std::vector<runtime_oficial::ServidorMcpEmprestado> servidores() const;
  // The results of the calls finished since the last time, in order.
  std::vector<RespostaFerramenta> retirarRespostas();
  // Stops listening; calls in progress are dropped.
  void fechar();

  struct Estado;

private:
  explicit PonteMcpDoRuntime(std::unique_ptr<Estado> e);
  std::unique_ptr<Estado> e_;
};

} // namespace zerezi
