// The MCP store's catalogue route of the fake service.
#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

void ServicoDeConta::atenderCatalogoMcp(const std::string& servidores) {
  responder("GET", "/mcp/catalogo.json", RespostaDoServico{200, "{\"servidores\":" + servidores + "}"});
}

void ServicoDeConta::atenderCatalogoMcp(RespostaDoServico resposta) {
  responder("GET", "/mcp/catalogo.json", std::move(resposta));
}

} // namespace fakes
