#include "core/mcp_eventos/mcp_eventos_api.hpp"

#include <utility>

#include "core/mcp/mcp.hpp"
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

namespace zerezi {

base::Tarefa<std::vector<TipoDeEventoMcp>> McpEventosApi::tipos(Mcp&, ServidorMcp) { co_return {}; }
base::Tarefa<std::vector<AssinaturaDeEventos>> McpEventosApi::listarAssinaturas() { co_return {}; }
base::Tarefa<AssinaturaDeEventos> McpEventosApi::ligarNotificacoes(Mcp&, ServidorMcp, std::vector<std::string>) {
  co_return AssinaturaDeEventos{};
}
base::Tarefa<void> McpEventosApi::desligarNotificacoes(Mcp&, ServidorMcp, AssinaturaDeEventos) { co_return; }
base::Tarefa<PreferenciasDeEventos> McpEventosApi::preferencias(std::string) { co_return PreferenciasDeEventos{}; }
base::Tarefa<void> McpEventosApi::salvarPreferencias(std::string, PreferenciasDeEventos) { co_return; }
base::Tarefa<std::vector<RelatorioProgramado>> McpEventosApi::listarRelatorios() { co_return {}; }
base::Tarefa<RelatorioProgramado> McpEventosApi::criarRelatorio(AgendaDeRelatorio, std::string, std::string,
                                                                std::string, std::string, std::string) {
  co_return RelatorioProgramado{};
}
base::Tarefa<void> McpEventosApi::editarRelatorio(std::string, AgendaDeRelatorio, std::string, std::string,
                                                  std::string) {
  co_return;
}
base::Tarefa<void> McpEventosApi::removerRelatorio(std::string) { co_return; }
base::Tarefa<void> McpEventosApi::pausarRelatorio(std::string) { co_return; }
base::Tarefa<void> McpEventosApi::retomarRelatorio(std::string) { co_return; }

} // namespace zerezi
