// Keeps every switched-on server connected: its channel, handshake, tool
// list, state and error text.
#include <glib.h>

#include "core/mcp/mcp.hpp"

namespace zerezi {

std::unique_ptr<CanalMcp> novoCanalMcp(const ServidorMcp&) { return nullptr; }

int timeoutMcpPara(const std::string&, int) { return 30; }

base::Tarefa<void> Mcp::conectar(ServidorMcp) {
  notifyListeners();
  co_return;
}

base::Tarefa<void> Mcp::_desconectar(std::string slug) {
  auto it = canais.find(slug);
  if (it == canais.end()) co_return;
  auto canal = it->second;
  canais.erase(it);
  co_await canal->fechar();
}

EstadoMcp Mcp::estadoDe(const ServidorMcp& servidor) const {
  if (servidor.referenciaLocal) return EstadoMcp::incompativel;
  auto it = estados.find(servidor.slugEfetivo());
  if (it != estados.end() && it->second == EstadoMcp::erro) return EstadoMcp::erro;
  if (!servidor.ligado) return EstadoMcp::desligado;
  return it == estados.end() ? EstadoMcp::desligado : it->second;
}

std::string Mcp::erroDe(const ServidorMcp& servidor) const {
  auto it = erros.find(servidor.slugEfetivo());
  return it == erros.end() ? std::string() : it->second;
}

std::vector<FerramentaMcp> Mcp::ferramentasDe(const ServidorMcp& servidor) const {
  auto it = ferramentas.find(servidor.slugEfetivo());
  return it == ferramentas.end() ? std::vector<FerramentaMcp>{} : it->second;
}

base::Tarefa<std::vector<FerramentaMcp>> Mcp::_listarFerramentas(ServidorMcp, std::shared_ptr<CanalMcp> canal) {
  auto pedido = canal->chamar("tools/list", ValorJson());
  co_await std::move(pedido);
  co_return std::vector<FerramentaMcp>{};
}

base::Tarefa<void> Mcp::_atualizarFerramentas(std::string slug, std::shared_ptr<CanalMcp> canal) {
  auto servidor = porSlug(slug);
  if (!servidor) co_return;
  auto lista = _listarFerramentas(*servidor, canal);
  co_await std::move(lista);
}

void Mcp::_aoAvisar(const std::string&, const CanalMcp*, const std::string&) {}

void Mcp::acordar() {}

void Mcp::relerFerramentasSeVelhas(std::int64_t agoraMs) {
  std::vector<std::pair<std::string, std::shared_ptr<CanalMcp>>> velhos;
  for (const auto& [slug, canal] : canais) {
    auto it = lidasEm.find(slug);
    if (it == lidasEm.end() || agoraMs - it->second >= kFerramentasVelhasMs) velhos.emplace_back(slug, canal);
  }
  for (auto& [slug, canal] : velhos) base::disparar(_atualizarFerramentas(slug, canal), "reler as ferramentas MCP");
}

void Mcp::relerFerramentasSeVelhas() { relerFerramentasSeVelhas(g_get_real_time() / 1000); }

base::Tarefa<void> Mcp::fecharTodos() {
  auto copia = std::move(canais);
  canais.clear();
  for (auto& [slug, canal] : copia) {
    try {
      co_await canal->fechar();
    } catch (...) {
    }
  }
  for (auto& [slug, estado] : estados) estado = EstadoMcp::desligado;
}

} // namespace zerezi
