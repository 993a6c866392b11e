#pragma once
// The steps a server tool's call shares with the generic resource and
// prompt tools.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/mcp/resultado_mcp.hpp"
#include "core/permissoes/permissoes.hpp"
#include "data/registros/valor_json.hpp"

namespace zerezi {

class CanalMcp;
class Mcp;
struct ServidorMcp;

namespace mcp_execucao {

// Completed with "consultado." or "executado.".
inline constexpr const char* kEscopoIndisponivel = "Não foi possível confirmar os servidores MCP desta conversa; nada foi ";

bool ehGenerica(const std::string& nome);
// What an answer of "always" keeps of a call: the kind, each field whole and
// the arguments as canonical JSON. None for arguments that cannot be
// written out exactly.
Lembranca lembrancaDaChamada(const std::string& tipo, std::vector<std::string> campos, const ValorJson& argumentos,
                             std::string alcance);
// The answer says the tool is gone from the server.
bool ferramentaSumiu(const std::string& texto);
// Lists the server's tools again; a failure is logged, never raised.
base::Tarefa<void> reler(Mcp& mcp, std::string slug, std::shared_ptr<CanalMcp> canal);
// The server's open channel, connecting it when needed; raises without one.
base::Tarefa<std::shared_ptr<CanalMcp>> canalDe(Mcp& mcp, ServidorMcp servidor);
// Lists again and raises the text naming the tools there are now.
base::Tarefa<void> falharFerramentaSumida(Mcp& mcp, ServidorMcp servidor, std::string ferramenta,
                                          std::shared_ptr<CanalMcp> canal);
base::Tarefa<ResultadoMcp> executarGenerica(Mcp& mcp, std::string nome, ValorJson argumentos,
                                            std::optional<std::string> conversaId);

} // namespace mcp_execucao
} // namespace zerezi
