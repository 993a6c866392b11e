#include "ui/bancada/tarefas_do_painel.hpp"

#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "core/governanca/equipes/coordenador_equipes.hpp"
#include "core/tarefas/tarefas.hpp"
#include "textos/idioma.hpp"
#include "ui/git_tarefa_paralela_page/git_tarefa_paralela_page.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

const char* painelEstadoDaFrente(EstadoFrenteAgente e) {
  switch (e) {
    case EstadoFrenteAgente::pendente: return "Aguardando";
    case EstadoFrenteAgente::pronta: return "Pronta";
    case EstadoFrenteAgente::rodando: return "Rodando";
    case EstadoFrenteAgente::pausada: return "Pausada";
    case EstadoFrenteAgente::concluida: return "Concluída";
    case EstadoFrenteAgente::falhou: return "Falhou";
    case EstadoFrenteAgente::cancelada: return "Cancelada";
  }
  return "Aguardando";
}

// The conversation's agent team, a line per front in plan order.
void painelMostrarEquipe(GtkWidget* caixa, const std::string& conversaId) {
  const PlanoEquipeAgentes* plano = CoordenadorEquipes::instance().porConversa(conversaId);
  if (!plano) return;
  GtkWidget* titulo = gtk_label_new(t("Equipe de agentes"));
  gtk_widget_set_name(titulo, "equipe-do-painel");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_widget_set_margin_top(titulo, 8);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "dim-label");
  gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 0);
  for (const auto& f : plano->frentes) {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_name(linha, ("frente-" + f.id).c_str());
    GtkWidget* nome = gtk_label_new(f.titulo.c_str());
    gtk_label_set_xalign(GTK_LABEL(nome), 0);
    gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
    if (!f.resumo.empty()) gtk_widget_set_tooltip_text(linha, f.resumo.c_str());
    GtkWidget* estado = gtk_label_new(t(painelEstadoDaFrente(f.estado)));
    gtk_widget_set_name(estado, "estado-da-frente");
    gtk_style_context_add_class(gtk_widget_get_style_context(estado), "dim-label");
    gtk_box_pack_start(GTK_BOX(linha), nome, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(linha), estado, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
  }
}

// Pause, resume and stop of one command task; the row's buttons wait for the
// action before they can be pressed again.
void painelAcaoDaTarefa(GtkWidget* botao, const std::string& id, const char* acao) {
  GtkWidget* linha = gtk_widget_get_parent(botao);
  gtk_widget_set_sensitive(linha, FALSE);
  auto correr = [](std::string id, std::string acao, GtkWidget* linha) -> base::Tarefa<void> {
    g_object_ref(linha);
    try {
      auto& tarefas = Tarefas::instance();
      if (acao == "pausar") co_await tarefas.pausar(id);
      else if (acao == "retomar") co_await tarefas.retomar(id);
      else co_await tarefas.parar(id);
    } catch (const std::exception& e) {
      g_warning("[tarefas] %s falhou: %s", acao.c_str(), e.what());
    }
    // The list redraws on the change; a row still shown is usable again.
    if (gtk_widget_get_parent(linha)) gtk_widget_set_sensitive(linha, TRUE);
    g_object_unref(linha);
  };
  base::disparar(correr(id, acao, linha), "ação da tarefa");
}

GtkWidget* painelBotaoDaTarefa(const Tarefa& tarefa, const char* icone, const char* nome, const char* acao) {
  GtkWidget* b = gtk::botaoDeIcone(icone, (std::string(acao) + "-tarefa").c_str(), t(nome));
  g_object_set_data_full(G_OBJECT(b), "tarefa-id", g_strdup(tarefa.id.c_str()), g_free);
  g_object_set_data(G_OBJECT(b), "tarefa-acao", const_cast<char*>(acao));
  g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkWidget* b, gpointer) {
                     painelAcaoDaTarefa(b, static_cast<const char*>(g_object_get_data(G_OBJECT(b), "tarefa-id")),
                                        static_cast<const char*>(g_object_get_data(G_OBJECT(b), "tarefa-acao")));
                   }),
                   nullptr);
  return b;
}

struct PainelAreaParalela {
  Tarefa tarefa;
  AreaGitParalela area;
};

void painelAbrirGitParalelo(GtkWidget* botao, gpointer d) {
  auto* a = static_cast<PainelAreaParalela*>(d);
  GtkWidget* topo = gtk_widget_get_toplevel(botao);
  git_tarefa_paralela::abrirGitTarefaParalela(GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr, a->tarefa, a->area);
}

void painelSoltarAreaParalela(gpointer d, GClosure*) { delete static_cast<PainelAreaParalela*>(d); }

struct Lista {
  std::string conversaId;
  GtkWidget* caixa = nullptr;
  base::Ouvivel::Id ouvinte = 0;
  base::Ouvivel::Id ouvinteDaEquipe = 0;

  void mostrar() {
    if (!caixa) return;
    gtk::esvaziar(caixa);
    int n = 0;
    for (const auto& tarefa : Tarefas::instance().visiveis()) {
      if (tarefa.conversaId != conversaId) continue;
      ++n;
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      gtk_widget_set_name(linha, ("tarefa-" + tarefa.id).c_str());
      GtkWidget* titulo = gtk_label_new(tarefa.titulo.empty() ? tarefa.comando.c_str() : tarefa.titulo.c_str());
      gtk_label_set_xalign(GTK_LABEL(titulo), 0);
      gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
      GtkWidget* estado = gtk_label_new(t(nomeDoEstado(tarefa.estado)));
      gtk_style_context_add_class(gtk_widget_get_style_context(estado), "dim-label");
      gtk_box_pack_start(GTK_BOX(linha), titulo, TRUE, TRUE, 0);
      // Here or on the SSH host alike; pausing needs the tree's root.
      if (!tarefa.agente && Tarefas::instance().pertenceAContaAtual(tarefa)) {
        if (tarefa.estado == EstadoTarefa::rodando || tarefa.estado == EstadoTarefa::pausada)
          gtk_box_pack_end(GTK_BOX(linha),
                           painelBotaoDaTarefa(tarefa, "process-stop-symbolic", "Parar tarefa", "parar"), FALSE,
                           FALSE, 0);
        if (tarefa.estado == EstadoTarefa::rodando && tarefa.pidOs)
          gtk_box_pack_end(GTK_BOX(linha),
                           painelBotaoDaTarefa(tarefa, "media-playback-pause-symbolic", "Pausar tarefa", "pausar"),
                           FALSE, FALSE, 0);
        if (tarefa.estado == EstadoTarefa::pausada)
          gtk_box_pack_end(GTK_BOX(linha),
                           painelBotaoDaTarefa(tarefa, "media-playback-start-symbolic", "Retomar tarefa", "retomar"),
                           FALSE, FALSE, 0);
      }
      // A parallel task works in its own git area: its page opens from the row.
      if (!tarefa.areaParalela.empty()) {
        if (auto area = AreaGitParalela::deJson(nlohmann::ordered_json::parse(tarefa.areaParalela, nullptr, false))) {
          GtkWidget* git = gtk::botaoDeIcone("vcs-normal-symbolic", "git-da-tarefa", t("Git da tarefa"));
          g_signal_connect_data(git, "clicked", G_CALLBACK(painelAbrirGitParalelo),
                                new PainelAreaParalela{tarefa, std::move(*area)}, painelSoltarAreaParalela,
                                GConnectFlags(0));
          gtk_box_pack_end(GTK_BOX(linha), git, FALSE, FALSE, 0);
        }
      }
      gtk_box_pack_end(GTK_BOX(linha), estado, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
    }
    if (n == 0) {
      GtkWidget* vazio = gtk_label_new(t("Nenhuma tarefa nesta conversa."));
      gtk_widget_set_name(vazio, "tarefas-vazias");
      gtk_label_set_line_wrap(GTK_LABEL(vazio), TRUE);
      gtk_style_context_add_class(gtk_widget_get_style_context(vazio), "dim-label");
      gtk_box_pack_start(GTK_BOX(caixa), vazio, FALSE, FALSE, 0);
    }
    painelMostrarEquipe(caixa, conversaId);
    gtk_widget_show_all(caixa);
  }

  void parar() {
    if (ouvinte) Tarefas::instance().removerOuvinte(ouvinte);
    if (ouvinteDaEquipe) CoordenadorEquipes::instance().removerOuvinte(ouvinteDaEquipe);
    ouvinte = ouvinteDaEquipe = 0;
    caixa = nullptr;
  }
};

} // namespace

GtkWidget* TarefasDoPainel(std::string conversaId) {
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "tarefas-do-painel");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  auto* l = new Lista{.conversaId = std::move(conversaId)};
  l->caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_container_set_border_width(GTK_CONTAINER(l->caixa), 8);
  gtk_container_add(GTK_CONTAINER(rolagem), l->caixa);
  g_object_set_data_full(G_OBJECT(rolagem), "zerezi-tarefas-do-painel", l, [](gpointer d) {
    auto* l = static_cast<Lista*>(d);
    l->parar();
    delete l;
  });
  g_signal_connect(rolagem, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<Lista*>(d)->parar(); }), l);
  l->ouvinte = Tarefas::instance().adicionarOuvinte([l] { l->mostrar(); });
  l->ouvinteDaEquipe = CoordenadorEquipes::instance().adicionarOuvinte([l] { l->mostrar(); });
  l->mostrar();
  return rolagem;
}

} // namespace zerezi
