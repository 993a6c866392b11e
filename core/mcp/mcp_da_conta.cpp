// The account's MCP servers on this device.
#include <set>

#include "core/mcp/mcp.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/cofre_seguro.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

bool Mcp::rodaComandoLocal(const ServidorMcp& servidor) {
  return !servidor.comando.empty() || servidor.processoLocal;
}

std::vector<ServidorMcp> Mcp::externos() const {
  std::vector<ServidorMcp> r;
  for (const auto& s : servidores)
    if (s.slugEfetivo() != kSlugDaCasa) r.push_back(s);
  return r;
}

bool Mcp::ligadoAqui(const ServidorMcp& servidor) const {
  if (!servidor.ligado) return false;
  if (!servidor.daConta || !rodaComandoLocal(servidor)) return true;
  return store().mcpsLigadosAqui().contains(servidor.slugEfetivo());
}

base::Tarefa<void> Mcp::substituirRemotosDaConta(std::vector<ServidorMcp> lista, bool manterCasa) {
  std::set<std::string> chegaram;
  std::vector<ServidorMcp> novos;
  for (auto& s : lista) {
    const auto slug = s.slugEfetivo();
    if (slug == kSlugDaCasa || chegaram.contains(slug)) continue;
    chegaram.insert(slug);
    s.daConta = true;
    // A command from another device never starts here by itself.
    s.ligado = ligadoAqui(s);
    novos.push_back(std::move(s));
  }
  std::set<std::string> saem;
  for (const auto& s : servidores) saem.insert(s.slugEfetivo());
  std::vector<ServidorMcp> ficam;
  for (auto& s : servidores) {
    const auto slug = s.slugEfetivo();
    if (slug == kSlugDaCasa) {
      if (manterCasa) ficam.push_back(std::move(s));
      continue;
    }
    if (s.daConta || chegaram.contains(slug)) continue;
    ficam.push_back(std::move(s));
  }
  for (auto& s : novos) ficam.push_back(std::move(s));
  for (const auto& s : ficam) saem.erase(s.slugEfetivo());
  servidores = std::move(ficam);
  for (const auto& slug : saem) {
    try {
      auto apaga = store().apagarTokenMcp(slug);
      co_await std::move(apaga);
    } catch (const CofreIndisponivel&) {
      // The entry is gone; a token left in the vault is only unused.
      LogLocal::instance().registrarFalha("mcp_apagar_token_falhou");
    }
  }
  co_await _gravar();
}

} // namespace zerezi
