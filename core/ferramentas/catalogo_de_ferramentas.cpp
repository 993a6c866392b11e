#include "core/ferramentas/catalogo_de_ferramentas.hpp"

namespace zerezi {

std::vector<FerramentaSpec> especsDoCatalogo(bool) { return {}; }

bool ferramentaDisponivelNestaPlataforma(const std::string&) { return true; }

} // namespace zerezi
