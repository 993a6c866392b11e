#include "ui/habilidades/habilidades_page.hpp"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/conta_extra/conectores_oficiais.hpp"
#include "ui/mcp_relatorios/relatorios_programados.hpp"
#include "ui/mcp_servidores/meus_servidores_mcp.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

struct AbaMcp {
  AppState& estado;
  std::string busca;
  std::string filtro = "todos";
  GtkWidget* secao = nullptr;
  GtkWidget* relatorios = nullptr;
};

bool buscaAchaRelatorios(const std::string& busca) {
  // Found by its name in the interface's language or in the source text;
  // like every entry of the tab, there while nothing is searched.
  const std::string q = base::minusculas(base::aparar(busca));
  if (q.empty()) return true;
  return base::minusculas(t("Relatórios programados")).find(q) != std::string::npos ||
         base::minusculas("Relatórios programados").find(q) != std::string::npos;
}

void aplicarAbaMcp(AbaMcp& aba) {
  gtk_widget_set_visible(aba.relatorios, buscaAchaRelatorios(aba.busca));
  filtrarMeusServidoresMcp(aba.secao, aba.busca, aba.filtro, {});
}

GtkWidget* AbaDoMcp(AppState& estado, CarregadorDaLojaMcp carregarLoja) {
  auto aba = std::make_shared<AbaMcp>(AbaMcp{.estado = estado});
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(caixa, "habilidades-aba-mcp");
  g_object_set_data_full(G_OBJECT(caixa), "zerezi-aba-mcp", new std::shared_ptr<AbaMcp>(aba),
                         [](gpointer d) { delete static_cast<std::shared_ptr<AbaMcp>*>(d); });

  GtkWidget* busca = gtk_search_entry_new();
  gtk_widget_set_name(busca, "habilidades-busca");
  gtk_entry_set_placeholder_text(GTK_ENTRY(busca), t("Buscar servidor ou ferramenta MCP"));
  atk_object_set_name(gtk_widget_get_accessible(busca), t("Buscar servidor ou ferramenta MCP"));
  std::weak_ptr<AbaMcp> fraca = aba;
  g_signal_connect_data(busca, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer d) {
                          if (auto aba = static_cast<std::weak_ptr<AbaMcp>*>(d)->lock()) {
                            aba->busca = gtk_entry_get_text(GTK_ENTRY(e));
                            aplicarAbaMcp(*aba);
                          }
                        }),
                        new std::weak_ptr<AbaMcp>(fraca),
                        [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<AbaMcp>*>(d); }, GConnectFlags{});
  gtk_box_pack_start(GTK_BOX(caixa), busca, FALSE, FALSE, 0);

  GtkWidget* lascas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(lascas, "habilidades-filtros");
  GtkWidget* primeira = nullptr;
  for (auto [valor, rotulo] : {std::pair{"todos", "Todos"}, std::pair{"ativas", "Ativas"}, std::pair{"local", "Local"},
                               std::pair{"remoto", "Remoto"}}) {
    GtkWidget* b = primeira ? gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(primeira), t(rotulo))
                            : gtk_radio_button_new_with_label(nullptr, t(rotulo));
    if (!primeira) primeira = b;
    gtk_widget_set_name(b, (std::string("habilidades-filtro-") + valor).c_str());
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
    g_object_set_data(G_OBJECT(b), "zerezi-filtro", const_cast<char*>(valor));
    g_signal_connect_data(b, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                            if (!gtk_toggle_button_get_active(b)) return;
                            if (auto aba = static_cast<std::weak_ptr<AbaMcp>*>(d)->lock()) {
                              aba->filtro = static_cast<const char*>(g_object_get_data(G_OBJECT(b), "zerezi-filtro"));
                              aplicarAbaMcp(*aba);
                            }
                          }),
                          new std::weak_ptr<AbaMcp>(fraca),
                          [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<AbaMcp>*>(d); },
                          GConnectFlags{});
    gtk_box_pack_start(GTK_BOX(lascas), b, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(caixa), lascas, FALSE, FALSE, 0);

  aba->relatorios = gtk::botaoDeLinha("habilidades-relatorios", "x-office-calendar-symbolic", t("Relatórios programados"));
  gtk::aoClicar(aba->relatorios, [&estado, r = aba->relatorios] { abrirRelatoriosProgramados(estado, r); });
  // Shown and hidden by the search alone; its own row is shown once here.
  gtk_widget_show_all(aba->relatorios);
  gtk_widget_set_no_show_all(aba->relatorios, TRUE);
  gtk_widget_set_visible(aba->relatorios, buscaAchaRelatorios(aba->busca));
  gtk_box_pack_start(GTK_BOX(caixa), aba->relatorios, FALSE, FALSE, 0);

  aba->secao = MeusServidoresMcp(estado, {.carregarLoja = std::move(carregarLoja)});
  gtk_box_pack_start(GTK_BOX(caixa), aba->secao, FALSE, FALSE, 0);
  return caixa;
}

} // namespace

GtkWidget* HabilidadesPage(AppState& estado, OpcoesHabilidadesPage opcoes) {
  return HabilidadesPage(estado, opcoes.embutida, std::move(opcoes.carregarLoja));
}

GtkWidget* HabilidadesPage(AppState& estado, bool embutida, CarregadorDaLojaMcp carregarLoja) {
  GtkWidget* abas = gtk_stack_new();
  gtk_widget_set_name(abas, "habilidades-abas");
  gtk_stack_set_homogeneous(GTK_STACK(abas), FALSE);
  gtk_stack_set_transition_type(GTK_STACK(abas), GTK_STACK_TRANSITION_TYPE_CROSSFADE);

  GtkWidget* conexoes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(conexoes, "habilidades-aba-conexao");
  gtk_box_pack_start(GTK_BOX(conexoes), ConectoresOficiais(estado), FALSE, FALSE, 0);
  gtk_stack_add_titled(GTK_STACK(abas), conexoes, "conexoes", t("Conexões"));
  gtk_stack_add_titled(GTK_STACK(abas), AbaDoMcp(estado, std::move(carregarLoja)), "mcp", "MCP");

  GtkWidget* seletor = gtk_stack_switcher_new();
  gtk_widget_set_name(seletor, "habilidades-seletor");
  gtk_stack_switcher_set_stack(GTK_STACK_SWITCHER(seletor), GTK_STACK(abas));
  gtk_widget_set_halign(seletor, GTK_ALIGN_START);

  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_box_pack_start(GTK_BOX(corpo), seletor, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), abas, FALSE, FALSE, 0);
  return conta_extra::pagina("pagina-habilidades", conta_extra::cabecalho(t("Habilidades"), embutida),
                             Miolo(corpo, 620));
}

void instalarPaginaDeHabilidades() {
  PaginasDosAjustes::registrar("habilidades",
                               [](AppState& estado, bool embutida) { return HabilidadesPage(estado, embutida); });
}

} // namespace zerezi
