#pragma once
// Plan mode: a turn that plans may only read. The flag travels with the
// turn (captured when it starts), since turns of several conversations run
// side by side on one loop.
#include <string>

namespace zerezi {

class ModoPlano {
public:
  // In plan mode only the reading tools; outside it every tool.
  static bool permite(const std::string& ferramenta, bool ativo);
};

} // namespace zerezi
