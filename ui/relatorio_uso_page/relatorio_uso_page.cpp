#include "ui/relatorio_uso_page/relatorio_uso_page.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/pagina_admin_minima.hpp"

namespace zerezi {

GtkWidget* RelatorioUsoPage(AppState& estado) {
  return paginaAdminMinima({
      .nome = "relatorio-uso",
      .titulo = t("Relatórios de uso"),
      .largura = 1040,
      .tarefa = "carregar o relatório de uso",
      .carregar = pedirComClienteDaConta(estado, [](const ZiVidu& c) { return c.adminRelatorioUso("", "", 30, ""); }),
      .resumir =
          [](const nlohmann::json& r) {
            return std::string(t("Modos")) + ": " + std::to_string(mapasDaLista(r, "modos")) + " · " +
                   t("Aparelhos") + ": " + std::to_string(mapasDaLista(r, "plataformas")) + " · " + t("Países") +
                   ": " + std::to_string(mapasDaLista(r, "paises")) + " · " + t("Cidades") + ": " +
                   std::to_string(mapasDaLista(r, "cidades"));
          },
  });
}

} // namespace zerezi
