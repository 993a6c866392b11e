#include "core/mcp/escolha_mcp.hpp"

#include "core/mcp/mcp.hpp"

namespace zerezi {

std::set<std::string> proximaSelecaoMcp(const std::set<std::string>& atual, const TesteDeSlugMcp& ehExclusivo,
                                        bool ligar, const ServidorMcp& servidor) {
  auto proxima = atual;
  const auto slug = servidor.slug();
  if (!ligar) {
    proxima.erase(slug);
    return proxima;
  }
  if (servidor.exclusivo) proxima.clear();
  else std::erase_if(proxima, [&](const std::string& s) { return ehExclusivo && ehExclusivo(s); });
  proxima.insert(slug);
  return proxima;
}

std::optional<RecusaTravaMcp> recusaDaTravaMcp(const std::set<std::string>& cravados, const TesteDeSlugMcp& ehSistema,
                                               bool ligar, const std::set<std::string>& proxima,
                                               const ServidorMcp& servidor) {
  if (cravados.empty()) return std::nullopt;
  for (const auto& slug : cravados)
    if (!proxima.contains(slug)) return RecusaTravaMcp::fixoNaConversa;
  const auto slug = servidor.slug();
  if (!ligar || cravados.contains(slug) || !ehSistema(slug)) return std::nullopt;
  for (const auto& fixo : cravados)
    if (fixo != slug && ehSistema(fixo)) return RecusaTravaMcp::outroSistemaFixo;
  return std::nullopt;
}

std::optional<BloqueioMcp> bloqueioDoMcp(const ServidorMcp& servidor, ContextoMcp contexto) {
  if (servidor.referenciaLocal) return BloqueioMcp::aparelhoIncompativel;
  if (contexto == ContextoMcp::projetoRemoto && !servidor.permiteProjetoRemoto) return BloqueioMcp::projetoRemoto;
  if (contexto == ContextoMcp::projetoLocal && !servidor.permiteProjetoLocal) return BloqueioMcp::projetoLocal;
  return std::nullopt;
}

} // namespace zerezi
