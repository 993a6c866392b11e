#pragma once
// The inbox tools lent to the chat AI.
#include <vector>

#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

class FerramentasDeMensagens {
public:
  static FerramentasDeMensagens& instance();
  // The tools need a connected inbox account; this computer's inbox holds
  // none yet, so there is nothing to lend.
  std::vector<FerramentaSpec> especs() const;
};

} // namespace zerezi
