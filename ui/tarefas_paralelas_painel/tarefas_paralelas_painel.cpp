#include "ui/tarefas_paralelas_painel/tarefas_paralelas_painel.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/paralelas_no_app.hpp"
#include "base/texto.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"
#include "core/tarefas/previsao_paralelas.hpp"
#include "core/tarefas/tarefas.hpp"
#include "textos/idioma.hpp"
#include "ui/git_tarefa_paralela_page/formulario_paralelo.hpp"
#include "ui/tarefas_paralelas_painel/linha_paralela.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

using tarefas_paralelas::LinhaParalela;

constexpr guint kAtualizacaoSegundos = 5;

struct PainelParalelo {
  std::string conversaId;
  AlcanceDasParalelas alcance = AlcanceDasParalelas::daConversa;
  InicioDaTarefaParalela iniciar;
  std::string dono;
  bool montado = false;
  GtkWidget* raiz = nullptr;
  GtkWidget* lugarDoFormulario = nullptr;
  GtkWidget* vazio = nullptr;
  GtkWidget* rolagem = nullptr;
  GtkWidget* lista = nullptr;
  std::vector<std::shared_ptr<LinhaParalela>> linhas; // in the list's order
  base::Ouvivel::Id ouvinte = 0;
  guint relogio = 0;
  guint pendente = 0;

  bool todas() const { return alcance == AlcanceDasParalelas::todasAsConversas; }
  bool mostra(const Tarefa& t) const {
    return !t.areaParalela.empty() && (todas() || (!conversaId.empty() && t.conversaId == conversaId));
  }
  void atualizar();
  void agendar();
  void parar();
};

// The form belongs to the account it was made under: a new account gets a
// fresh one, with nothing typed for the previous one.
void montarFormulario(PainelParalelo& p) {
  gtk::esvaziar(p.lugarDoFormulario);
  if (p.todas() || p.conversaId.empty()) return;
  auto enviar = [conversaId = p.conversaId, iniciar = p.iniciar](std::vector<std::string> v) -> base::Tarefa<void> {
    auto inicio = iniciar(conversaId, v.at(1), v.at(0));
    co_await std::move(inicio);
  };
  GtkWidget* f = git_tarefa_paralela::FormularioParalelo("Nova tarefa em paralelo",
                                                         {"Nome da tarefa", "O que o agente deve fazer"}, {}, false,
                                                         std::move(enviar));
  gtk_box_pack_start(GTK_BOX(p.lugarDoFormulario), f, FALSE, FALSE, 0);
  gtk_widget_show_all(p.lugarDoFormulario);
}

void PainelParalelo::atualizar() {
  if (!raiz) return;
  auto& registro = Tarefas::instance();
  const std::string agora = registro.chaveDoDonoAtual();
  if (!montado || agora != dono) {
    dono = agora;
    montado = true;
    montarFormulario(*this);
    gtk::esvaziar(lista);
    linhas.clear();
  }
  std::vector<Tarefa> tarefas;
  for (auto& t : registro.daContaAtual())
    if (mostra(t)) tarefas.push_back(std::move(t));
  const auto entradas = entradasDaEsperaParalela(registro, std::chrono::system_clock::now());

  // The same records in the same order are updated in place, so that focus
  // and an open menu survive the refresh; anything else lays the rows anew.
  bool mesmas = tarefas.size() == linhas.size();
  for (std::size_t i = 0; mesmas && i < tarefas.size(); ++i)
    mesmas = linhas[i]->linha && linhas[i]->id == tarefas[i].id && linhas[i]->serie == tarefas[i].serie;
  if (!mesmas) {
    gtk::esvaziar(lista);
    linhas.clear();
    for (const auto& t : tarefas) {
      linhas.push_back(tarefas_paralelas::criarLinhaParalela(t, dono));
      gtk_container_add(GTK_CONTAINER(lista), linhas.back()->linha);
    }
  }
  for (std::size_t i = 0; i < tarefas.size(); ++i)
    tarefas_paralelas::atualizarLinhaParalela(*linhas[i], tarefas[i],
                                              esperaParalelaPrevista(registro, tarefas[i], entradas));
  gtk_widget_show_all(lista);
  gtk_widget_set_visible(vazio, tarefas.empty());
  gtk_widget_set_visible(rolagem, !tarefas.empty());
}

// Changes come in bursts (a save, a dispatch, a notification each): one
// refresh for all of them, once the loop is idle.
void PainelParalelo::agendar() {
  if (pendente || !raiz) return;
  pendente = g_idle_add(
      [](gpointer d) -> gboolean {
        auto* p = static_cast<PainelParalelo*>(d);
        p->pendente = 0;
        p->atualizar();
        return G_SOURCE_REMOVE;
      },
      this);
}

void PainelParalelo::parar() {
  if (ouvinte) Tarefas::instance().removerOuvinte(ouvinte);
  if (relogio) g_source_remove(relogio);
  if (pendente) g_source_remove(pendente);
  ouvinte = 0;
  relogio = pendente = 0;
  raiz = nullptr;
}

void aoSeparar(GtkListBoxRow* linha, GtkListBoxRow* antes, gpointer) {
  if (!antes) {
    gtk_list_box_row_set_header(linha, nullptr);
    return;
  }
  if (!gtk_list_box_row_get_header(linha))
    gtk_list_box_row_set_header(linha, gtk_separator_new(GTK_ORIENTATION_HORIZONTAL));
}

void aoTocarNaLinha(GtkListBox*, GtkListBoxRow* linha, gpointer) {
  auto* l = static_cast<std::shared_ptr<LinhaParalela>*>(g_object_get_data(G_OBJECT(linha), "linha-paralela"));
  if (l && *l) tarefas_paralelas::abrirGitDaLinhaParalela(**l);
}

} // namespace

GtkWidget* TarefasParalelasPainel(std::string conversaId, AlcanceDasParalelas alcance, InicioDaTarefaParalela iniciar) {
  auto* p = new PainelParalelo();
  p->conversaId = base::aparar(conversaId);
  p->alcance = alcance;
  p->iniciar = iniciar ? std::move(iniciar)
                       : InicioDaTarefaParalela([](std::string c, std::string i, std::string t) -> base::Tarefa<void> {
                           auto inicio = paralelasNoApp(AppState::instance()).iniciarTarefaParalela(c, i, t);
                           co_await std::move(inicio);
                         });
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(p->raiz, "tarefas-paralelas-painel");
  gtk_container_set_border_width(GTK_CONTAINER(p->raiz), 8);
  g_object_set_data_full(G_OBJECT(p->raiz), "tarefas-paralelas-painel", p, [](gpointer d) {
    auto* p = static_cast<PainelParalelo*>(d);
    p->parar();
    delete p;
  });
  g_signal_connect(p->raiz, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<PainelParalelo*>(d)->parar(); }), p);

  p->lugarDoFormulario = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(p->raiz), p->lugarDoFormulario, FALSE, FALSE, 0);

  p->vazio = gtk_label_new(t("Nenhuma tarefa em paralelo."));
  gtk_widget_set_name(p->vazio, "tarefas-paralelas-vazias");
  gtk_style_context_add_class(gtk_widget_get_style_context(p->vazio), "dim-label");
  gtk_widget_set_no_show_all(p->vazio, TRUE);
  gtk_box_pack_start(GTK_BOX(p->raiz), p->vazio, TRUE, TRUE, 0);

  p->rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(p->rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_no_show_all(p->rolagem, TRUE);
  p->lista = gtk_list_box_new();
  gtk_widget_set_name(p->lista, "tarefas-paralelas-lista");
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(p->lista), GTK_SELECTION_NONE);
  gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(p->lista), TRUE);
  gtk_list_box_set_header_func(GTK_LIST_BOX(p->lista), aoSeparar, nullptr, nullptr);
  g_signal_connect(p->lista, "row-activated", G_CALLBACK(aoTocarNaLinha), nullptr);
  gtk_container_add(GTK_CONTAINER(p->rolagem), p->lista);
  gtk_widget_show(p->lista);
  gtk_box_pack_start(GTK_BOX(p->raiz), p->rolagem, TRUE, TRUE, 0);

  p->ouvinte = Tarefas::instance().adicionarOuvinte([p] { p->agendar(); });
  // Run times and forecasts move on by themselves; refreshed while shown.
  p->relogio = g_timeout_add_seconds(
      kAtualizacaoSegundos,
      [](gpointer d) -> gboolean {
        auto* p = static_cast<PainelParalelo*>(d);
        if (p->raiz && gtk_widget_get_mapped(p->raiz)) p->atualizar();
        return G_SOURCE_CONTINUE;
      },
      p);
  g_signal_connect(p->raiz, "map", G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<PainelParalelo*>(d)->agendar(); }),
                   p);
  p->atualizar();
  return p->raiz;
}

} // namespace zerezi
