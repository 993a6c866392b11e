#pragma once
// MCP server records for tests, named by their slug.
#include <string>

#include "core/mcp/mcp.hpp"

namespace teste {

inline zerezi::ServidorMcp servidorMcpRemoto(const std::string& slug, const std::string& token = "") {
  zerezi::ServidorMcp s;
  s.nome = slug;
  s.slugFixo = slug;
  s.url = "https://mcp.exemplo.com/" + slug;
  s.token = token;
  return s;
}

inline zerezi::ServidorMcp servidorMcpPorComando(const std::string& slug) {
  zerezi::ServidorMcp s;
  s.nome = slug;
  s.slugFixo = slug;
  s.comando = "npx servidor-" + slug;
  return s;
}

} // namespace teste
