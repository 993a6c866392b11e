#include "ui/modelos_teste_admin_page/modelos_teste_admin_page.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "textos/idioma.hpp"
#include "ui/admin_ui/pagina_admin_minima.hpp"
#include "ui/modelos_teste_admin_page/fonte_modelos_teste.hpp"

namespace zerezi {

GtkWidget* ModelosTesteAdminPage(AppState& estado) {
  return paginaAdminMinima({
      .nome = "modelos-teste",
      .titulo = t("Modelos de teste"),
      .largura = 920,
      .tarefa = "carregar os modelos de teste",
      // The source lives as long as the page: its load reads it after the call returns.
      .carregar = [fonte = FonteModelosTeste::doServidor(estado)] { return fonte.carregar(); },
      .resumir =
          [](const nlohmann::json& r) {
            return std::string(t("Modelos de teste recebidos:")) + " " + std::to_string(mapasDaLista(r, "modelos"));
          },
  });
}

} // namespace zerezi
