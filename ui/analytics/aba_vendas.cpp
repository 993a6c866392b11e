// Stand-in until the tab is drawn.
#include "ui/analytics/abas_analytics.hpp"

namespace zerezi::analytics {

Elementos abaVendas(const nlohmann::json&, ContextoDaAba&) { return {}; }

} // namespace zerezi::analytics
