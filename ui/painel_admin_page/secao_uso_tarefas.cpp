// Stand-ins until the section is drawn.
#include "ui/painel_admin_page/painel_admin.hpp"

namespace zerezi::painel_admin {

std::vector<GtkWidget*> desenharUso(Painel&) { return {}; }
std::vector<GtkWidget*> desenharTarefas(Painel&) { return {}; }

} // namespace zerezi::painel_admin
