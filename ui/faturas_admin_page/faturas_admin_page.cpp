#include "ui/faturas_admin_page/faturas_admin_page.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/pagina_admin_minima.hpp"

namespace zerezi {

GtkWidget* FaturasAdminPage(AppState& estado) {
  return paginaAdminMinima({
      .nome = "faturas-admin",
      .titulo = t("Cobranças"),
      .largura = 1080,
      .tarefa = "carregar as cobranças",
      .carregar = pedirComClienteDaConta(estado, [](const ZiVidu& c) { return c.adminFaturas(); }),
      .resumir =
          [](const nlohmann::json& r) {
            return std::string(t("Cobranças recebidas:")) + " " + std::to_string(mapasDaLista(r, "data"));
          },
  });
}

} // namespace zerezi
