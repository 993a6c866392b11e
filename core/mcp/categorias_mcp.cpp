// A server's category per slug: only `utilidade` is stored.
#include "core/mcp/mcp.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

CategoriaMcp Mcp::categoriaDe(const std::string& slug) const {
  const auto mapa = store().categoriasMcp();
  auto it = mapa.find(slug);
  return it != mapa.end() && it->second == "utilidade" ? CategoriaMcp::utilidade : CategoriaMcp::sistema;
}

bool Mcp::ehSistema(const std::string& slug) const { return categoriaDe(slug) == CategoriaMcp::sistema; }

base::Tarefa<void> Mcp::definirCategoria(std::string slug, CategoriaMcp categoria) {
  auto mapa = store().categoriasMcp();
  if (categoria == CategoriaMcp::utilidade) mapa[slug] = "utilidade";
  else mapa.erase(slug);
  co_await store().setCategoriasMcp(mapa);
  notifyListeners();
}

} // namespace zerezi
