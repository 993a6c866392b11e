#pragma once
// The application's own tools: what a turn may offer its model and who runs
// each call.
#include <functional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

// The catalogue's tools for a conversation's mode, in catalogue order.
std::vector<FerramentaSpec> especsDoCatalogo(bool modoCodigo);
// False for tools this desktop cannot run.
bool ferramentaDisponivelNestaPlataforma(const std::string& nome);

} // namespace zerezi
