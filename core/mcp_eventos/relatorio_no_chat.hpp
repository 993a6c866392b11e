#pragma once
// Scheduled reports of an MCP connection asked for in a chat: recognising
// the command, the connection it means, and carrying it out. No model takes
// part: the command's outcome is the chat's answer.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/mcp/mcp.hpp"
#include "core/mcp_eventos/mcp_eventos.hpp"

namespace zerezi {

struct PedidoDeRelatorioNoChat {
  std::string acao; // "criar", "pausar", "retomar" or "remover"
  // For "criar" the request run at each report; else the report's name as typed.
  std::string texto;
  std::optional<AgendaDeRelatorio> agenda; // only for "criar"
};

struct RelatorioReconhecido {
  PedidoDeRelatorioNoChat pedido;
  ServidorMcp servidor;
};

// The command a text gives, or none (a question never is one).
std::optional<PedidoDeRelatorioNoChat> reconhecerPedidoDeRelatorio(const std::string& texto);
bool reconhecerPedidoLocalDeRelatorio(const std::string& texto);
// Trimmed, lower-cased and folded like the schedule language.
std::string normalizarNomeDeRelatorio(const std::string& texto);

// The tool names a server listed, without the "mcp__<slug>__" prefix.
using FerramentasDoServidorMcp = std::function<std::vector<std::string>(const ServidorMcp&)>;
// The command and the one switched-on, events-capable connection it means:
// the only one (among `slugs` when given), else the only one whose name the
// text holds.
std::optional<RelatorioReconhecido> reconhecerRelatorioNoChat(const std::string& texto,
                                                              const std::optional<std::set<std::string>>& slugs,
                                                              const FerramentasDoServidorMcp& ferramentasDe,
                                                              const std::vector<ServidorMcp>& servidores);
// The answer for the chat; never fails (every failure is the translated
// "try again" text).
base::Tarefa<std::string> executarRelatorioNoChat(RelatorioReconhecido reconhecido, std::string fuso);

} // namespace zerezi
