#include "ui/automacoes_painel/automacoes_painel.hpp"

#include <gtk/gtk.h>

#include "base/texto.hpp"
#include "core/automacoes/automacoes.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"

namespace zerezi {

std::vector<Automacao> automacoesVisiveisParaConversa(const std::vector<Automacao>& lista,
                                                      const std::optional<std::string>& conversa, bool todas) {
  if (todas) return lista;
  const std::string id = conversa ? base::aparar(*conversa) : std::string();
  std::vector<Automacao> r;
  if (id.empty()) return r;
  for (const auto& a : lista)
    if (a.conversaId == id) r.push_back(a);
  return r;
}

GtkWidget* AutomacoesPainel(AppState&, std::optional<std::string>, bool) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, "automacoes-painel");
  return caixa;
}

GtkWidget* AutomacoesPage(AppState& estado, bool) { return AutomacoesPainel(estado, std::nullopt, true); }

void instalarPaginaDeAutomacoes() {}

} // namespace zerezi
