#pragma once
// A test's own channel to a stand-in MCP server started as a process: one
// JSON-RPC request per line on its standard input, one answer per line on
// its standard output. Enough for the tests of the MCP clients above the
// channel; the application's own channels are tested apart.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/mcp/mcp.hpp"
#include "core/mcp/resultado_mcp.hpp"

typedef struct _GSubprocess GSubprocess;
typedef struct _GDataInputStream GDataInputStream;

namespace fakes {

class CanalMcpDeProcesso : public zerezi::CanalMcp {
public:
  explicit CanalMcpDeProcesso(std::vector<std::string> argv);
  ~CanalMcpDeProcesso() override;

  base::Tarefa<void> abrir() override;
  base::Tarefa<zerezi::ValorJson> chamar(std::string metodo, zerezi::ValorJson params) override;
  base::Tarefa<void> fechar() override;

  // The server's tools as FerramentaMcp records of server `slug`.
  base::Tarefa<std::vector<zerezi::FerramentaMcp>> listarFerramentas(std::string slug);

private:
  std::vector<std::string> argv_;
  GSubprocess* processo_ = nullptr;
  GDataInputStream* saida_ = nullptr;
  std::int64_t proximo_ = 1;
};

// Opens the channel for `servidor` in `mcp`: channel, tools and state "pronto".
base::Tarefa<void> ligarCanalDeTeste(zerezi::Mcp& mcp, const zerezi::ServidorMcp& servidor,
                                     std::shared_ptr<CanalMcpDeProcesso> canal);
// Runs "mcp__<slug>__<tool>" on the open channel of `mcp`, the tool's text
// content joined; an error result raises its text.
base::Tarefa<zerezi::ResultadoMcp> executarNoCanalDeTeste(zerezi::Mcp& mcp, std::string nome,
                                                          zerezi::ValorJson argumentos);

} // namespace fakes
