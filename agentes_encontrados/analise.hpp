#pragma once
// The text functions of found agents: safe names, front-matter fields, tool
// lists, MCP server names of JSON and TOML configurations, and rule texts
// with secrets removed. None reads a file or fails.
#include <string>
#include <string_view>
#include <vector>

namespace zerezi {

// 1 to 100 characters: Unicode letters and digits, "_", space, ".", "@",
// "(", ")" and "-".
bool nomeSeguro(std::string_view texto);
// One front-matter field of a definition; empty when absent.
std::string _campo(std::string_view texto, std::string_view chave);
// The tool names of a definition, at most 40.
std::vector<std::string> _ferramentas(std::string_view texto);
// The MCP server names of a configuration file, at most 80.
std::vector<std::string> nomesMcp(std::string_view texto, bool toml);
// The rule text without keys, tokens, credentials, queries and fragments.
std::string redigirRegras(std::string_view texto);

} // namespace zerezi
