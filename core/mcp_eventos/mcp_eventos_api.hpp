#pragma once
// The client of the account's MCP events: it captures the account it works
// for and keeps one HTTP client while it listens.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/mcp_eventos/mcp_eventos.hpp"

namespace zerezi {

namespace transporte {
class ClienteHttp;
}

class Mcp;
struct ServidorMcp;

class McpEventosApi {
public:
  static McpEventosApi& instance();

  McpEventosApi();
  ~McpEventosApi();
  McpEventosApi(const McpEventosApi&) = delete;
  McpEventosApi& operator=(const McpEventosApi&) = delete;

  struct Contexto {
    std::string base;
    std::string chave;
  };

  // The account context, captured on first use; none until then or after esquecer().
  const std::optional<Contexto>& contexto() const { return contexto_; }
  void capturar(Contexto contexto);
  // Drops the captured account and closes the HTTP client; answers still in
  // flight see a new generation and are dropped.
  void esquecer();
  std::uint64_t geracao() const { return geracao_; }
  bool temCliente() const { return static_cast<bool>(cliente_); }
  transporte::ClienteHttp& cliente();

  // ---- events ----
  static base::Tarefa<std::vector<TipoDeEventoMcp>> tipos(Mcp& mcp, ServidorMcp servidor);
  static base::Tarefa<std::vector<AssinaturaDeEventos>> listarAssinaturas();
  static base::Tarefa<AssinaturaDeEventos> ligarNotificacoes(Mcp& mcp, ServidorMcp servidor,
                                                             std::vector<std::string> tipos);
  static base::Tarefa<void> desligarNotificacoes(Mcp& mcp, ServidorMcp servidor, AssinaturaDeEventos assinatura);
  static base::Tarefa<PreferenciasDeEventos> preferencias(std::string slug);
  static base::Tarefa<void> salvarPreferencias(std::string slug, PreferenciasDeEventos preferencias);

  // ---- scheduled reports ----
  static base::Tarefa<std::vector<RelatorioProgramado>> listarRelatorios();
  static base::Tarefa<RelatorioProgramado> criarRelatorio(AgendaDeRelatorio agenda, std::string fuso,
                                                          std::string urlDoServidor, std::string nome,
                                                          std::string pedido, std::string slug);
  static base::Tarefa<void> editarRelatorio(std::string id, AgendaDeRelatorio agenda, std::string fuso,
                                            std::string nome, std::string pedido);
  static base::Tarefa<void> removerRelatorio(std::string id);
  static base::Tarefa<void> pausarRelatorio(std::string id);
  static base::Tarefa<void> retomarRelatorio(std::string id);

private:
  std::optional<Contexto> contexto_;
  std::unique_ptr<transporte::ClienteHttp> cliente_;
  std::uint64_t geracao_ = 0;
};

} // namespace zerezi
