#include "core/mcp/mcp_eventos_api.hpp"

#include <utility>

#include "rede/transporte_http.hpp"

namespace zerezi {

McpEventosApi& McpEventosApi::instance() {
  static McpEventosApi api;
  return api;
}

McpEventosApi::McpEventosApi() = default;
McpEventosApi::~McpEventosApi() = default;

void McpEventosApi::capturar(Contexto contexto) { contexto_ = std::move(contexto); }

transporte::ClienteHttp& McpEventosApi::cliente() {
  if (!cliente_) cliente_ = transporte::newClient();
  return *cliente_;
}

void McpEventosApi::esquecer() {
  contexto_.reset();
  cliente_.reset();
  ++geracao_;
}

} // namespace zerezi
