#pragma once
// The paragraph of the system prompt that tells the model how to use the
// tools a route offers.
#include <optional>
#include <string>
#include <vector>

#include "core/projetos/projetos.hpp"
#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

// Empty for no tools. Names the working folder when there is a project.
std::string instrucaoDeFerramentas(const std::vector<FerramentaSpec>& ferramentas,
                                   const std::optional<Projeto>& projeto);

} // namespace zerezi
