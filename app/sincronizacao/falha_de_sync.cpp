#include "app/sincronizacao/falha_de_sync.hpp"

namespace zerezi {

bool falhaDeRede(const std::exception_ptr&) { return false; }
std::string textoDaFalhaDeSync(const std::exception_ptr&) { return {}; }

} // namespace zerezi
