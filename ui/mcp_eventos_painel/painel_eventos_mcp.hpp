#pragma once
// The notifications and scheduled reports of one MCP server with event tools.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "core/mcp_eventos/mcp_eventos.hpp"
#include "ui/mcp_relatorios/relatorios_programados.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Mcp;
class ValorJson;
struct ServidorMcp;

// What the panel asks of the account service, the server and the teams.
// `daConta` answers the events client's operations; tests hand in their own.
struct ServicoDeEventos {
  std::function<base::Tarefa<std::vector<TipoDeEventoMcp>>(Mcp& mcp, ServidorMcp servidor)> tipos;
  std::function<base::Tarefa<std::vector<AssinaturaDeEventos>>()> listarAssinaturas;
  std::function<base::Tarefa<PreferenciasDeEventos>(std::string slug)> preferencias;
  std::function<base::Tarefa<void>(std::string slug, PreferenciasDeEventos preferencias)> salvarPreferencias;
  std::function<base::Tarefa<AssinaturaDeEventos>(Mcp& mcp, ServidorMcp servidor, std::vector<std::string> tipos)>
      ligar;
  std::function<base::Tarefa<void>(Mcp& mcp, ServidorMcp servidor, AssinaturaDeEventos assinatura)> desligar;
  // The ids of the person's teams, in order, and one team's details as the
  // teams service answers them (its `membros` list).
  std::function<std::vector<std::string>()> equipes;
  std::function<base::Tarefa<ValorJson>(std::string equipeId)> equipe;
  // Milliseconds since the epoch, for the silence buttons.
  std::function<std::int64_t()> agoraMs;
  // How the panel's account guard reads the account; empty: the application's reading.
  ContextoDaContaApi::Leitor conta;
  // The embedded reports section's own.
  ServicoDosRelatorios relatorios;

  static ServicoDeEventos daConta();
};

// Named "mcp-eventos-painel"; fills the space it is given with a scrolled list.
GtkWidget* PainelEventosDoMcp(AppState& estado, const ServidorMcp& servidor, Mcp& mcp);
GtkWidget* PainelEventosDoMcp(AppState& estado, const ServidorMcp& servidor, Mcp& mcp, ServicoDeEventos servico);

namespace eventos_mcp {
// The end of a silence "until tomorrow": the next local midnight after `agoraMs`.
std::int64_t amanhaAMeiaNoiteMs(std::int64_t agoraMs);
// A local instant as "2025-03-01 00:00:00.000".
std::string instanteLocal(std::int64_t ms);
} // namespace eventos_mcp

} // namespace zerezi
