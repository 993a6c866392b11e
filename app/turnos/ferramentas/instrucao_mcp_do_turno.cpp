// What the system prompt tells the model of the conversation's MCP servers.
#include <vector>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "core/mcp/mcp.hpp"
#include "core/oficial/turno/ponte_mcp_runtime.hpp"
#include "data/registros/conversation.hpp"

namespace zerezi {

std::string MotorDeTurnos::_instrucaoMcpDe(const Conversation& conversa, bool servidorDoRuntime) const {
  const auto oferecidos = mcpsOferecidosEm(&conversa);
  const auto cravados = mcpsCravadosDe(&conversa);
  std::vector<ServidorDaInstrucaoMcp> servidores;
  for (const auto& s : servidoresMcpExternos()) {
    const std::string slug = s.slug();
    if (!oferecidos.contains(slug)) continue;
    // The runtime's bridge lends each server under a name of its own.
    servidores.push_back({.fixo = cravados.contains(slug),
                          .nome = s.nome,
                          .slug = servidorDoRuntime ? servidorMcpDoRuntime(slug) : slug});
  }
  return instrucaoDosMcpsDaConversa(servidores);
}

} // namespace zerezi
