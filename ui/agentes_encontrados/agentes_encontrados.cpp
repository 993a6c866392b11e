#include "ui/agentes_encontrados/agentes_encontrados.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/fluxo.hpp"
#include "base/texto.hpp"
#include "core/governanca/equipes/perfis_agente.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

GtkWidget* AgentesEncontradosPage(AppState& estado, bool embutida) {
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  const std::string conta = contaDosPerfis(estado);
  std::vector<PerfilAgente> encontrados;
  for (const auto& p : PerfisAgente::instance().todos())
    if (!p.destinoDescoberto.empty() && base::minusculas(base::aparar(p.conta)) == conta) encontrados.push_back(p);
  std::stable_sort(encontrados.begin(), encontrados.end(),
                   [](const PerfilAgente& a, const PerfilAgente& b) { return a.atualizadoEm > b.atualizadoEm; });
  if (encontrados.empty())
    gtk_box_pack_start(GTK_BOX(corpo),
                       conta_extra::rotulo("agentes-encontrados-vazio", t("Nenhum agente encontrado ainda.")), FALSE,
                       FALSE, 0);
  for (const auto& p : encontrados) {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_name(linha, ("agente-encontrado-" + p.id).c_str());
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_box_pack_start(GTK_BOX(textos), conta_extra::rotulo("agente-encontrado-nome", p.nome), FALSE, FALSE, 0);
    const auto origemDoPerfil = p.destinoDescoberto.find("origem");
    if (origemDoPerfil != p.destinoDescoberto.end() && !origemDoPerfil->second.empty())
      gtk_box_pack_start(GTK_BOX(textos), conta_extra::rotulo("agente-encontrado-origem", origemDoPerfil->second, true),
                         FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
    GtkWidget* usar = gtk_button_new_with_label(t("Usar este agente"));
    gtk_widget_set_name(usar, "agente-encontrado-usar");
    gtk_widget_set_valign(usar, GTK_ALIGN_CENTER);
    gtk::aoClicar(usar, [usar, &estado, perfil = p] { abrirPerfilEncontrado(usar, estado, perfil); });
    gtk_box_pack_end(GTK_BOX(linha), usar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo), linha, FALSE, FALSE, 0);
  }
  return conta_extra::pagina("pagina-agentes-encontrados", conta_extra::cabecalho(t("Agentes encontrados"), embutida),
                             Miolo(corpo, 820));
}

} // namespace zerezi
