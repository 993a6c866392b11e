#pragma once
// The skills and connections hub: the account's skills, its connections to
// outside services and the person's MCP servers, on three tabs.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "core/mcp_loja/loja_mcp.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

struct OpcoesHabilidadesPage {
  // "habilidade", "conexao" or "mcp": that tab's body alone, without the frame.
  std::optional<std::string> categoriaFixa;
  // A GtkEntry of the embedding page; none: the page shows its own.
  GtkWidget* busca = nullptr;
  int abaInicial = 0; // clamped to 0..2
  // Gives the catalogue answer instead of the account service.
  std::function<base::Tarefa<nlohmann::json>()> carregarCatalogo;
  // The MCP store's loader, handed to the servers list (none: the service's).
  CarregadorDaLojaMcp carregarLoja;
  bool embutida = false; // inside the settings page
};

GtkWidget* HabilidadesPage(AppState& estado, OpcoesHabilidadesPage opcoes = {});
// The earlier form, kept for its callers.
GtkWidget* HabilidadesPage(AppState& estado, bool embutida, CarregadorDaLojaMcp carregarLoja = {});

// Registers the hub as the "habilidades" page.
void instalarPaginaDeHabilidades();

} // namespace zerezi
