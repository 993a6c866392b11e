#pragma once
// What a plug-in may refer to on this computer and which permissions it may
// ask for, as the plug-in catalogue checks them on installing and switching on.
#include <string>
#include <vector>

#include "core/plugins/catalogo_plugins.hpp"

namespace zerezi {

// MCP server slugs, agent profile ids and hook ids; no skills are offered.
ComponentesDisponiveis componentesDisponiveisParaPlugins();
// The stored keys of every capability, in the permission system's order.
std::vector<std::string> permissoesConhecidasParaPlugins();

} // namespace zerezi
