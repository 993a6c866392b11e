#pragma once
// The "Meus servidores" section of the hub's MCP tab, the server form, the
// server's detail sheet and the store cards.
#include <optional>
#include <string>

#include "core/mcp_loja/loja_mcp.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
struct ServidorMcp;

struct OpcoesMeusServidoresMcp {
  std::string busca;
  // "todos", "ativas", "local" or "remoto".
  std::string filtro = "todos";
  // None: buscarLojaMcpDetalhado.
  CarregadorDaLojaMcp carregarLoja;
};

GtkWidget* MeusServidoresMcp(AppState& estado, OpcoesMeusServidoresMcp opcoes);
void abrirFichaDoServidorMcp(AppState& estado, GtkWidget* origem, const ServidorMcp& servidor);
// Empty, for a server, or filled from a store entry.
void abrirFormularioMcp(AppState& estado, GtkWidget* origem, std::optional<ServidorMcp> servidor,
                        std::optional<ItemDaLoja> item);

} // namespace zerezi
