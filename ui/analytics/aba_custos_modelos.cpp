// Stand-in until the tab is drawn.
#include "ui/analytics/abas_analytics.hpp"

namespace zerezi::analytics {

Elementos abaCustos(const nlohmann::json&, ContextoDaAba&) { return {}; }
Elementos abaModelos(const nlohmann::json&, ContextoDaAba&) { return {}; }
GtkWidget* tabelaDeMotores(const nlohmann::json&, ContextoDaAba&) { return texto(""); }

} // namespace zerezi::analytics
