#include "ui/painel_admin_page/painel_admin_page.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/pagina_admin_minima.hpp"

namespace zerezi {

namespace painel_admin_page_detalhe {

using nlohmann::json;

// The items a section lists, where each section keeps them.
std::size_t itensDaSecao(const std::string& secao, const json& r) {
  if (secao == "frota") return mapasDaLista(r, "agents") ? mapasDaLista(r, "agents") : mapasDaLista(r, "itens");
  if (secao == "motores") return mapasDaLista(r, "motores");
  if (secao == "tarefas") return mapasDaLista(r, "bugs");
  if (secao == "uso") return mapasDaLista(r, "por_modelo");
  if (secao == "regras") return r.contains("rules") ? mapasDaLista(r["rules"], "managed") : 0;
  if (secao == "runtime") {
    const char* chave = r.contains("capacidades") ? "capacidades" : "capabilities";
    if (r.contains(chave) && r[chave].is_object()) return r[chave].size();
  }
  return mapasDaLista(r, "itens");
}

} // namespace painel_admin_page_detalhe

GtkWidget* PainelAdminPage(AppState& estado, const std::string& secao, const std::string& titulo) {
  using namespace painel_admin_page_detalhe;
  return paginaAdminMinima({
      .nome = "painel-admin",
      .titulo = titulo,
      .largura = 1080,
      .tarefa = "carregar uma seção do painel",
      .carregar = pedirComClienteDaConta(estado, [secao](const ZiVidu& c) { return c.painel(secao); }),
      .resumir =
          [secao](const json& r) {
            return std::string(t("Itens recebidos:")) + " " + std::to_string(itensDaSecao(secao, r));
          },
  });
}

} // namespace zerezi
