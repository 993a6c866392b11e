// Stand-in until the tab is drawn.
#include "ui/analytics/abas_analytics.hpp"

namespace zerezi::analytics {

Elementos abaRecursos(const nlohmann::json&, ContextoDaAba&) { return {}; }
Elementos abaMensagens(const nlohmann::json&, ContextoDaAba&) { return {}; }

} // namespace zerezi::analytics
