#include "core/plugins/disponiveis/disponiveis_para_plugins.hpp"

#include "core/governanca/equipes/perfis_agente.hpp"
#include "core/hooks_zerezi/hooks_zerezi.hpp"
#include "core/mcp/mcp.hpp"
#include "core/permissoes/permissoes.hpp"

namespace zerezi {

ComponentesDisponiveis componentesDisponiveisParaPlugins() {
  ComponentesDisponiveis d;
  auto& mcp = d[TipoComponentePlugin::mcp];
  for (const auto& s : Mcp::instance().servidores) mcp.insert(s.slug());
  auto& agentes = d[TipoComponentePlugin::agente];
  for (const auto& p : PerfisAgente::instance().todos()) agentes.insert(p.id);
  d[TipoComponentePlugin::hook] = CatalogoHooksZerezi::instance().idsDisponiveis();
  d[TipoComponentePlugin::habilidade] = {};
  return d;
}

std::vector<std::string> permissoesConhecidasParaPlugins() {
  std::vector<std::string> r;
  for (Capacidade c : kCapacidades) r.emplace_back(idDe(c));
  return r;
}

} // namespace zerezi
