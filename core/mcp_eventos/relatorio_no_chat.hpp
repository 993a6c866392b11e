#pragma once
// Scheduled reports of an MCP connection asked for in a chat: recognising
// the command, the connection it means, and carrying it out.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/mcp/mcp.hpp"

namespace zerezi {

struct PedidoDeRelatorioNoChat {
  std::string acao; // "criar", "pausar", "retomar" or "remover"
  std::string nome; // the report named in quotes, may be empty
  std::string agenda; // for "criar": the command as typed
};

struct RelatorioReconhecido {
  PedidoDeRelatorioNoChat pedido;
  ServidorMcp servidor;
};

// Carries a recognised command out on the account's MCP events service and
// answers the reply for the chat. Installed by the service's client; without
// one no text is taken for a report command.
using ExecutorDeRelatorio =
    std::function<base::Tarefa<std::string>(PedidoDeRelatorioNoChat pedido, ServidorMcp servidor, std::string fuso)>;
ExecutorDeRelatorio& executorDeRelatorioNoChat();

// Whether the text reads as a report command (a question never does); never
// while no executor is installed.
bool reconhecerPedidoLocalDeRelatorio(const std::string& texto);
// The command and the one switched-on connection it refers to: the only one
// (among `slugs` when given), else the only one whose name the text holds.
std::optional<RelatorioReconhecido> reconhecerRelatorioNoChat(const std::string& texto,
                                                              const std::optional<std::set<std::string>>& slugs,
                                                              const std::vector<ServidorMcp>& servidores);
// The reply text; every failure gives the translated "try again" text.
base::Tarefa<std::string> executarRelatorioNoChat(PedidoDeRelatorioNoChat pedido, ServidorMcp servidor,
                                                  std::string fuso);
// The device's time-zone name, such as "America/Sao_Paulo".
std::string fusoDoAparelhoMcp();

} // namespace zerezi
