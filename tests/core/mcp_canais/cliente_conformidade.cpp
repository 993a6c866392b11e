// The application's MCP client as the protocol's conformance suite runs a
// client: the suite starts its server, appends its address to our command
// and names the scenario in MCP_CONFORMANCE_SCENARIO. One HTTP server is
// connected through `Mcp`, its tools listed, and the scenario's tools called.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/mcp/mcp.hpp"

namespace {

using Json = nlohmann::ordered_json;

int conformidadeFalhou(const std::string& texto) {
  std::fprintf(stderr, "%s\n", texto.c_str());
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) return conformidadeFalhou("usage: cliente_conformidade <server-url>");
  const char* cenario = std::getenv("MCP_CONFORMANCE_SCENARIO");
  const std::string nome = cenario ? cenario : "";

  zerezi::Mcp mcp;
  zerezi::ServidorMcp servidor;
  servidor.nome = "conformidade";
  servidor.slugFixo = "conformidade";
  servidor.url = argv[argc - 1];
  mcp.servidores.push_back(servidor);
  base::rodar(mcp.conectar(servidor));
  if (mcp.estadoDe(servidor) != zerezi::EstadoMcp::pronto) return conformidadeFalhou(mcp.erroDe(servidor));
  std::printf("connected: protocol %s, %zu tools\n", mcp.canais.at("conformidade")->versaoProtocolo.c_str(),
              mcp.ferramentasDe(servidor).size());

  // Every scenario but the handshake's calls each tool its server lists.
  int falhas = 0;
  if (nome != "initialize") {
    bool achou = false;
    for (const auto& f : mcp.ferramentasDe(servidor)) {
      achou = achou || f.name == "add_numbers";
      const Json argumentos = f.name == "add_numbers" ? Json{{"a", 2}, {"b", 3}} : Json::object();
      const Json chamada = {{"name", f.name}, {"arguments", argumentos}};
      try {
        auto canal = mcp.canais.at("conformidade");
        auto r = base::rodar(canal->chamar("tools/call", zerezi::ValorJson(chamada)));
        std::printf("%s\n", r.json().dump().c_str());
      } catch (const std::exception& e) {
        ++falhas;
        std::fprintf(stderr, "tools/call: %s\n", e.what());
      }
    }
    if (nome == "tools_call" && !achou) return conformidadeFalhou("add_numbers not listed");
  }
  base::rodar(mcp.fecharTodos());
  return falhas ? 1 : 0;
}
