// A server's category per slug: only `utilidade` is stored.
#include "core/mcp/mcp.hpp"

namespace zerezi {

CategoriaMcp Mcp::categoriaDe(const std::string&) const { return CategoriaMcp::sistema; }

bool Mcp::ehSistema(const std::string& slug) const { return categoriaDe(slug) == CategoriaMcp::sistema; }

base::Tarefa<void> Mcp::definirCategoria(std::string, CategoriaMcp) {
  notifyListeners();
  co_return;
}

} // namespace zerezi
