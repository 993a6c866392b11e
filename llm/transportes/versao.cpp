#include "llm/transportes/registry.hpp"

namespace zerezi::registry {

InformacaoDoPacote informacaoDoPacote() { return {"1.1.0", "1"}; }

} // namespace zerezi::registry
