#include "ui/analytics/analytics_page.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/pagina_admin_minima.hpp"

namespace zerezi {

GtkWidget* AnalyticsAdminPage(AppState& estado, const std::string& aba) {
  return paginaAdminMinima({
      .nome = "analytics",
      .titulo = t("Analytics"),
      .largura = 1220,
      .tarefa = "carregar uma aba de analytics",
      .carregar = pedirComClienteDaConta(estado, [aba](const ZiVidu& c) { return c.adminAnalytics(aba, "", "", 30); }),
      // The tabs' replies differ; what every one has is its fields.
      .resumir =
          [](const nlohmann::json& r) {
            return std::string(t("Campos recebidos:")) + " " + std::to_string(r.is_object() ? r.size() : 0);
          },
  });
}

} // namespace zerezi
