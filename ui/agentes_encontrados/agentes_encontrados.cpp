#include "ui/agentes_encontrados/agentes_encontrados.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/texto.hpp"
#include "core/governanca/equipes/perfis_agente.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {
namespace {

constexpr const char* kOrigemEncontrados = "Agentes encontrados";

// The conversation takes the profile's instructions and, for a fixed model,
// its provider; nothing is written once the account changed meanwhile.
base::Tarefa<void> encontradosUsar(GtkWidget* origem, AppState& estado, PerfilAgente perfil) {
  gtk::WidgetVivo vivo(origem);
  auto pergunta =
      acoes::perguntar(origem, "perfil-encontrado", perfil.nome,
                       perfil.systemPrompt.empty() ? std::string(t("Sem instruções.")) : perfil.systemPrompt,
                       {{.rotulo = t("Usar este agente"), .resposta = "usar", .preenchido = true}});
  const std::optional<std::string> resposta = co_await std::move(pergunta);
  if (resposta != "usar") co_return;
  const std::int64_t geracao = nucleo(estado).store.geracaoDaConta();
  std::string falha;
  try {
    auto criar = operacoesDaBiblioteca(estado).newConversation({.projeto = std::nullopt, .reaproveitarVazia = false});
    Conversation c = co_await std::move(criar);
    if (nucleo(estado).store.geracaoDaConta() != geracao) throw std::runtime_error(t("A conta mudou."));
    c.title = perfil.nome;
    c.systemPrompt = perfil.systemPrompt;
    c.origem = kOrigemEncontrados;
    if (perfil.modoModelo == ModeloPerfilAgente::fixo && !perfil.provedorId.empty() && !perfil.modelo.empty()) {
      c.providerId = perfil.provedorId;
      c.model = perfil.modelo;
    }
    auto escrita = nucleo(estado).db.upsertConversation(c);
    co_await std::move(escrita);
    auto& atual = nucleo(estado).current;
    if (atual && atual->id() == c.id()) atual = c;
    nucleo(estado).notifyListeners();
    auto lista = listaDeConversas(estado).refreshConversations();
    co_await std::move(lista);
    TelasNoLayout::fechar();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
    if (falha.empty()) falha = "?";
  }
  if (falha.empty()) co_return;
  const std::string texto = std::string(t("Não foi possível usar este agente")) + ": " + falha;
  if (vivo.widget())
    acoes::avisar(vivo.widget(), texto);
  else
    avisarNoTopo(AvisoNoTopo{.texto = texto});
}

} // namespace

std::string contaDosPerfis(AppState& estado) {
  const auto& conta = sincronizacaoDaConta(estado).conta;
  const std::string c = conta && !base::aparar(conta->email).empty() ? conta->email : nucleo(estado).store.contaLocal();
  return base::minusculas(base::aparar(c));
}

void abrirPerfilEncontrado(GtkWidget* origem, AppState& estado, const PerfilAgente& perfil) {
  base::disparar(encontradosUsar(origem, estado, perfil), "usar o agente encontrado");
}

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
