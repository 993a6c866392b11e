// Stand-ins until the section is drawn.
#include "ui/painel_admin_page/painel_admin.hpp"

namespace zerezi::painel_admin {

std::vector<GtkWidget*> desenharMcps(Painel&) { return {}; }
void adicionarServidorMcp(Painel&) {}

} // namespace zerezi::painel_admin
