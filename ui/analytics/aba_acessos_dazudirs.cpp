// Stand-in until the tab is drawn.
#include "ui/analytics/abas_analytics.hpp"

namespace zerezi::analytics {

Elementos abaAcessos(const nlohmann::json&, ContextoDaAba&) { return {}; }
Elementos abaDazudirs(const nlohmann::json&, ContextoDaAba&) { return {}; }

} // namespace zerezi::analytics
