#pragma once
// The "Meus servidores" section of the hub's MCP tab, the server form, the
// server's detail sheet and the store cards.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/habilidades/catalogo_habilidades.hpp"
#include "core/mcp_loja/loja_mcp.hpp"
#include "data/registros/valor_json.hpp"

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
  // The hub's skill entries of the MCP category that match its search; a
  // server lists those that belong to it as its optional resources.
  std::vector<ValorJson> habilidades;
  // Opens the hub's sheet of one skill entry.
  std::function<void(const ValorJson& entrada)> abrirHabilidade;
};

// Named "mcp-meus-servidores"; loads the store once, when made.
GtkWidget* MeusServidoresMcp(AppState& estado, OpcoesMeusServidoresMcp opcoes);
// The hub's new search, filter and entries, drawn without loading the store again.
void filtrarMeusServidoresMcp(GtkWidget* secao, std::string busca, std::string filtro,
                              std::vector<ValorJson> habilidades);
void abrirFichaDoServidorMcp(AppState& estado, GtkWidget* origem, const ServidorMcp& servidor);
// Empty, for a server, or filled from a store entry.
void abrirFormularioMcp(AppState& estado, GtkWidget* origem, std::optional<ServidorMcp> servidor,
                        std::optional<ItemDaLoja> item);


} // namespace zerezi
