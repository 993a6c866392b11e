#pragma once
// Which of the catalogue's tools a conversation keeps.
#include <vector>

#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

struct FiltroDoCatalogo {
  bool segundoPlano = false;
  // A language server can serve the conversation's project.
  bool linguagemUsavel = false;
  // Beside an exclusive MCP server the web tools stay as the catalogue has them.
  bool exclusivo = false;
  bool mcpAtivo = false;
  // Web search permitted and switched on.
  bool web = false;
  // A custom search server, or the account's own search.
  bool pesquisa = false;
};

// In catalogue order.
std::vector<FerramentaSpec> filtrarCatalogo(std::vector<FerramentaSpec> catalogo, const FiltroDoCatalogo& filtro);

} // namespace zerezi
