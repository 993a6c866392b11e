#include "vexo/relatar_page.hpp"

namespace zerezi {

// The report assistant's pages arrive with the support feature.
void RelatarPage::abrir(Navegador*) {}

} // namespace zerezi
