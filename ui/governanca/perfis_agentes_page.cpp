#include "ui/governanca/perfis_agentes_page.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/texto.hpp"
#include "core/governanca/equipes/perfis_agente.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

// The signed-in account's e-mail, else the local account.
std::string perfisPaginaConta(AppState& estado) {
  const auto& conta = sincronizacaoDaConta(estado).conta;
  std::string c = conta && !base::aparar(conta->email).empty() ? conta->email : nucleo(estado).store.contaLocal();
  return base::minusculas(base::aparar(c));
}

std::vector<std::string> perfisPaginaProjetos() {
  std::set<std::string> nomes;
  const auto& p = Projetos::instance();
  if (p.atual && !Permissoes::naCercaDaDazudir()) nomes.insert(base::aparar(p.atual->nome));
  for (const auto& r : p.recentes) nomes.insert(base::aparar(r.nome));
  for (const auto& [_, k] : p.conhecidos) nomes.insert(base::aparar(k.nome));
  nomes.erase("");
  return {nomes.begin(), nomes.end()};
}

std::string perfisPaginaResumo(const PerfilAgente& p) {
  std::string escopo = p.escopo == EscopoPerfilAgente::projeto ? std::string(t("Projeto")) + ": " + p.projeto
                                                               : std::string(t("Usuário"));
  std::string modelo = p.modoModelo == ModeloPerfilAgente::fixo ? std::string(t("Modelo fixo")) + ": " + p.modelo
                                                                : std::string(t("Modelo herdado"));
  std::string ferramentas = p.ferramentasPermitidas ? std::to_string(p.ferramentasPermitidas->size()) + " " +
                                                          t("ferramenta(s) permitida(s)")
                                                    : std::string(t("Todas as ferramentas herdadas"));
  return escopo + " · " + modelo + " · " + ferramentas;
}

struct PaginaDosPerfis {
  AppState& estado;
  GtkWidget* lista = nullptr;
  GtkWidget* nome = nullptr;
  GtkWidget* descricao = nullptr;
  GtkWidget* escopo = nullptr;
  GtkWidget* projeto = nullptr;
  GtkWidget* instrucoes = nullptr;
  GtkWidget* agentsMd = nullptr;
  GtkWidget* erro = nullptr;
  GtkWidget* salvar = nullptr;
  bool salvando = false;
  base::Ouvivel::Id ouvinte = 0;
  base::EscopoDeTarefas tarefas;

  void mostrarLista() {
    if (!lista) return;
    gtk::esvaziar(lista);
    const std::string conta = perfisPaginaConta(estado);
    std::vector<PerfilAgente> daConta;
    for (const auto& p : PerfisAgente::instance().todos())
      if (base::minusculas(base::aparar(p.conta)) == conta) daConta.push_back(p);
    std::stable_sort(daConta.begin(), daConta.end(),
                     [](const PerfilAgente& a, const PerfilAgente& b) { return a.atualizadoEm > b.atualizadoEm; });
    if (daConta.empty()) {
      GtkWidget* vazio = conta_extra::rotulo("perfis-agentes-vazio", t("Nenhum perfil personalizado ainda."));
      gtk_box_pack_start(GTK_BOX(lista), vazio, FALSE, FALSE, 0);
    }
    for (const auto& p : daConta) {
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
      gtk_widget_set_name(linha, ("perfil-agente-" + p.id).c_str());
      GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
      GtkWidget* titulo = conta_extra::rotulo("perfil-agente-titulo", p.nome);
      GtkWidget* resumo = conta_extra::rotulo("perfil-agente-resumo", perfisPaginaResumo(p), true);
      gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(textos), resumo, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
      GtkWidget* excluir = gtk_button_new_with_label(t("Excluir"));
      gtk_widget_set_name(excluir, "perfil-agente-excluir");
      gtk_widget_set_valign(excluir, GTK_ALIGN_CENTER);
      // Removing narrows what workers may be: it takes effect at once.
      gtk::aoClicar(excluir, [this, id = p.id] {
        tarefas.disparar(PerfisAgente::instance().remover(id), "excluir o perfil de agente");
      });
      gtk_box_pack_end(GTK_BOX(linha), excluir, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(lista), linha, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(lista);
  }

  std::string texto(GtkWidget* entrada) { return base::aparar(gtk_entry_get_text(GTK_ENTRY(entrada))); }

  void mostrarErro(const std::string& texto) {
    gtk_label_set_text(GTK_LABEL(erro), texto.c_str());
    gtk_widget_set_visible(erro, !texto.empty());
  }

  base::Tarefa<void> gravar() {
    PerfilAgente p;
    const std::int64_t agora = NucleoDoEstado::nowMs();
    p.id = "perfil-" + std::to_string(agora);
    p.nome = texto(nome);
    p.descricao = texto(descricao);
    p.cor = 0xFFFFC629;
    const bool doProjeto = gtk_combo_box_get_active(GTK_COMBO_BOX(escopo)) == 1;
    p.escopo = doProjeto ? EscopoPerfilAgente::projeto : EscopoPerfilAgente::usuario;
    if (doProjeto) {
      gchar* escolhido = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(projeto));
      p.projeto = escolhido ? escolhido : "";
      g_free(escolhido);
    }
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(instrucoes));
    GtkTextIter i, f;
    gtk_text_buffer_get_bounds(b, &i, &f);
    gchar* prompt = gtk_text_buffer_get_text(b, &i, &f, FALSE);
    p.systemPrompt = base::aparar(prompt);
    g_free(prompt);
    p.injetarAgentsMd = gtk_switch_get_active(GTK_SWITCH(agentsMd));
    p.conta = perfisPaginaConta(estado);
    p.criadoEm = p.atualizadoEm = agora;
    std::string falha;
    try {
      auto salvo = PerfisAgente::instance().salvar(std::move(p));
      co_await std::move(salvo);
    } catch (const std::invalid_argument& e) {
      falha = std::string(e.what()) == "nome duplicado" ? t("Já existe um perfil com este nome neste escopo.")
                                                        : t("Revise os campos obrigatórios.");
    }
    salvando = false;
    if (!salvar) co_return;
    gtk_widget_set_sensitive(salvar, TRUE);
    mostrarErro(falha);
    if (falha.empty()) {
      gtk_entry_set_text(GTK_ENTRY(nome), "");
      gtk_entry_set_text(GTK_ENTRY(descricao), "");
      gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(instrucoes)), "", -1);
    }
  }

  void aoSalvar() {
    if (salvando) return;
    if (texto(nome).empty()) {
      mostrarErro(t("Informe um nome."));
      return;
    }
    if (gtk_combo_box_get_active(GTK_COMBO_BOX(escopo)) == 1 &&
        gtk_combo_box_get_active(GTK_COMBO_BOX(projeto)) < 0) {
      mostrarErro(t("Escolha um projeto para este perfil."));
      return;
    }
    salvando = true;
    gtk_widget_set_sensitive(salvar, FALSE);
    tarefas.disparar(gravar(), "salvar o perfil de agente");
  }

  void parar() {
    if (ouvinte) PerfisAgente::instance().removerOuvinte(ouvinte);
    ouvinte = 0;
    lista = salvar = nullptr;
  }
};

GtkWidget* perfisPaginaCampo(GtkWidget* caixa, const char* rotulo, GtkWidget* campo) {
  GtkWidget* l = gtk_label_new(t(rotulo));
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), campo, FALSE, FALSE, 0);
  return campo;
}

} // namespace

GtkWidget* PerfisAgentesPage(AppState& estado, bool embutida) {
  auto* p = new PaginaDosPerfis{.estado = estado};
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(corpo),
                     conta_extra::rotulo("perfis-agentes-explicacao",
                                         t("Perfis pessoais orientam os trabalhadores que você delega. Eles não "
                                           "alteram a Frota administrativa da VeZU."),
                                         true),
                     FALSE, FALSE, 0);
  p->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(p->lista, "perfis-agentes-lista");
  gtk_box_pack_start(GTK_BOX(corpo), p->lista, FALSE, FALSE, 0);

  GtkWidget* form = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_margin_top(form, 16);
  gtk_box_pack_start(GTK_BOX(form), conta_extra::rotulo("perfis-agentes-novo", t("Novo perfil de agente")), FALSE,
                     FALSE, 0);
  p->nome = perfisPaginaCampo(form, "Nome", gtk_entry_new());
  gtk_widget_set_name(p->nome, "perfil-agente-nome");
  p->descricao = perfisPaginaCampo(form, "Descrição", gtk_entry_new());
  gtk_widget_set_name(p->descricao, "perfil-agente-descricao");
  gtk_entry_set_placeholder_text(GTK_ENTRY(p->descricao), t("Descrição curta mostrada ao modelo"));
  p->escopo = perfisPaginaCampo(form, "Escopo", gtk_combo_box_text_new());
  gtk_widget_set_name(p->escopo, "perfil-agente-escopo");
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(p->escopo), t("Usuário"));
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(p->escopo), t("Projeto"));
  gtk_combo_box_set_active(GTK_COMBO_BOX(p->escopo), 0);
  p->projeto = perfisPaginaCampo(form, "Projeto", gtk_combo_box_text_new());
  gtk_widget_set_name(p->projeto, "perfil-agente-projeto");
  const auto projetos = perfisPaginaProjetos();
  for (const auto& n : projetos) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(p->projeto), n.c_str());
  // A project scope needs a project to name.
  if (projetos.empty()) gtk_widget_set_sensitive(p->escopo, FALSE);
  p->instrucoes = perfisPaginaCampo(form, "System prompt", gtk_text_view_new());
  gtk_widget_set_name(p->instrucoes, "perfil-agente-system-prompt");
  gtk_widget_set_size_request(p->instrucoes, -1, 80);
  GtkWidget* linhaAgents = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* rotuloAgents = gtk_label_new(t("Injetar AGENTS.md"));
  p->agentsMd = gtk_switch_new();
  gtk_widget_set_name(p->agentsMd, "perfil-agente-injetar-agents");
  gtk_switch_set_active(GTK_SWITCH(p->agentsMd), TRUE);
  gtk_box_pack_start(GTK_BOX(linhaAgents), rotuloAgents, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(linhaAgents), p->agentsMd, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(form), linhaAgents, FALSE, FALSE, 0);
  p->erro = gtk_label_new("");
  gtk_widget_set_name(p->erro, "perfil-agente-erro");
  gtk_label_set_xalign(GTK_LABEL(p->erro), 0);
  gtk_widget_set_no_show_all(p->erro, TRUE);
  gtk_box_pack_start(GTK_BOX(form), p->erro, FALSE, FALSE, 0);
  p->salvar = gtk_button_new_with_label(t("Salvar"));
  gtk_widget_set_name(p->salvar, "salvar-perfil-agente");
  gtk_widget_set_halign(p->salvar, GTK_ALIGN_END);
  gtk::aoClicar(p->salvar, [p] { p->aoSalvar(); });
  gtk_box_pack_start(GTK_BOX(form), p->salvar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), form, FALSE, FALSE, 0);

  GtkWidget* pagina = conta_extra::pagina("pagina-perfis-agentes",
                                          conta_extra::cabecalho(t("Perfis de agentes"), embutida), Miolo(corpo, 820));
  g_object_set_data_full(G_OBJECT(pagina), "zerezi-perfis-agentes", p, [](gpointer d) {
    auto* p = static_cast<PaginaDosPerfis*>(d);
    p->parar();
    delete p;
  });
  g_signal_connect(pagina, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<PaginaDosPerfis*>(d)->parar(); }), p);
  p->ouvinte = PerfisAgente::instance().adicionarOuvinte([p] { p->mostrarLista(); });
  p->mostrarLista();
  return pagina;
}

void instalarPaginaDosPerfisDeAgentes() {
  PaginasDosAjustes::registrar("agentes",
                               [](AppState& estado, bool embutida) { return PerfisAgentesPage(estado, embutida); });
}

} // namespace zerezi
