#pragma once
// The answer of an MCP call for a model, apart so the tool executor needs no
// more of the MCP client.
#include <string>
#include <vector>

#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

// A text and at most 4 images; the text is empty only when images came.
struct ResultadoMcp {
  std::string texto;
  std::vector<ImagemDaFerramenta> imagens;
};

} // namespace zerezi
