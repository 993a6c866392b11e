// Stand-in until the tab is drawn.
#include "ui/analytics/abas_analytics.hpp"

namespace zerezi::analytics {

Elementos abaGeral(const nlohmann::json&, ContextoDaAba&) { return {}; }
Elementos abaUso(const nlohmann::json&, ContextoDaAba&) { return {}; }

} // namespace zerezi::analytics
