#include "ui/painel_recursos_tarefa/painel_recursos_tarefa.hpp"

#include <gtk/gtk.h>

#include <cmath>
#include <memory>

#include "base/texto.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/preferencias/store.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/painel_recursos_tarefa/graficos_de_recursos.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

using graficos_de_recursos::rotuloPequeno;

const char* rotuloDaTarefa(const Tarefa& t) {
  switch (t.estado) {
  case EstadoTarefa::rodando: return "Em andamento";
  case EstadoTarefa::pausada: return "Pausada";
  case EstadoTarefa::terminou: return t.codigoSaida && *t.codigoSaida != 0 ? "Falhou" : "Concluída";
  case EstadoTarefa::falhou: return "Falhou";
  case EstadoTarefa::parada: return "Parada";
  }
  return "Parada";
}

struct PainelDeTarefas {
  std::string conversaId;
  bool comTitulo = true;
  GtkWidget* raiz = nullptr;
  GtkWidget* titulo = nullptr;
  // Kept across rebuilds, so the executor's measurements keep their pace.
  GtkWidget* local = nullptr;
  GtkWidget* corpo = nullptr;
  guint pendente = 0;
  base::Ouvivel::Id deRecursos = 0, deTarefas = 0, doEstado = 0, deMissoes = 0;

  void montar();
  void agendar() {
    if (pendente || !raiz) return;
    // Several sources notify together; one rebuild answers them all.
    pendente = g_idle_add(
        +[](gpointer d) -> gboolean {
          auto* p = static_cast<PainelDeTarefas*>(d);
          p->pendente = 0;
          p->montar();
          return G_SOURCE_REMOVE;
        },
        this);
  }
};

GtkWidget* cartao(const char* nome) {
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(c, nome);
  gtk_container_set_border_width(GTK_CONTAINER(c), 10);
  gtk_style_context_add_class(gtk_widget_get_style_context(c), "card");
  return c;
}

void PainelDeTarefas::montar() {
  if (!raiz) return;
  gtk::esvaziar(corpo);
  const std::optional<MissaoLonga> missao =
      conversaId.empty() ? std::nullopt : MissoesLongas::instance().daConversa(conversaId);
  auto& tarefas = Tarefas::instance();
  const auto mostradas =
      tarefasParaAcompanhar(conversaId.empty() ? tarefas.daContaAtual() : tarefas.daConversa(conversaId));
  const bool local = missao ? missao->emAndamento() && missaoRodaNesteAparelho(*missao, idDesteAparelho())
                            : !missoesLocaisEmAndamento().empty();
  gtk_widget_set_visible(titulo, comTitulo);
  if (local && !this->local) {
    this->local = cartao("recursos-executor-local");
    gtk_box_pack_start(GTK_BOX(this->local), recursosDoExecutorLocal(), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(raiz), this->local, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(raiz), this->local, 1);
    gtk_widget_show_all(this->local);
  } else if (!local && this->local) {
    gtk_widget_destroy(this->local);
    this->local = nullptr;
  }
  const std::int64_t agora = g_get_real_time() / 1000;
  for (const Tarefa& tarefa : mostradas) {
    GtkWidget* c = cartao(("recursos-tarefa-" + tarefa.id).c_str());
    GtkWidget* cabeca = gtk_label_new((tarefa.titulo + " · " + t(rotuloDaTarefa(tarefa))).c_str());
    gtk_widget_set_name(cabeca, "recursos-tarefa-titulo");
    gtk_label_set_xalign(GTK_LABEL(cabeca), 0);
    gtk_label_set_line_wrap(GTK_LABEL(cabeca), TRUE);
    gtk_label_set_lines(GTK_LABEL(cabeca), 2);
    gtk_label_set_ellipsize(GTK_LABEL(cabeca), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(c), cabeca, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(c),
                       graficos_de_recursos::graficosDaTarefa(graficos_de_recursos::recentes(tarefa.id, agora)), FALSE,
                       FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo), c, FALSE, FALSE, 0);
  }
  if (mostradas.empty() && !local) {
    GtkWidget* c = cartao("recursos-vazio");
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("computer-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR),
                       FALSE, FALSE, 0);
    const bool semExecucao = !missao || missao->emAndamento();
    GtkWidget* msg = gtk_label_new(t(semExecucao ? "Abra o Zerezi no seu PC ou ligue um SSH para executar."
                                                 : "Esta missão não está em execução agora."));
    gtk_widget_set_name(msg, "recursos-vazio-mensagem");
    gtk_label_set_xalign(GTK_LABEL(msg), 0);
    gtk_label_set_line_wrap(GTK_LABEL(msg), TRUE);
    gtk_box_pack_start(GTK_BOX(linha), msg, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(c), linha, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(c), rotuloPequeno(t("As medições aparecem quando uma tarefa começa.")), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo), c, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(corpo);
}

} // namespace

bool missaoRodaNesteAparelho(const MissaoLonga& m, std::string_view idAparelho) {
  const std::string executorId = base::aparar(m.executorId);
  if (executorId.empty()) {
    return base::minusculas(base::aparar(m.executor)) == "linux local";
  }
  return !idAparelho.empty() && executorId == "local:" + std::string(idAparelho);
}

std::string idDesteAparelho() {
  const Store& store = Store::instance();
  return store.pronto() ? store.idAparelho() : std::string();
}

std::vector<MissaoLonga> missoesLocaisEmAndamento() {
  std::vector<MissaoLonga> r;
  const std::string aparelho = idDesteAparelho();
  for (MissaoLonga& m : MissoesLongas::instance().tudo())
    if (m.emAndamento() && Tarefas::instance().conversaVisivel(m.conversaId) && missaoRodaNesteAparelho(m, aparelho))
      r.push_back(std::move(m));
  return r;
}

std::string medidaDoPainel(std::optional<double> valor, const char* unidade) {
  if (!valor || !std::isfinite(*valor)) return t("Sem leitura");
  return formatos::formatarNumero(*valor, {.casas = 1}) + " " + unidade;
}

GtkWidget* painelRecursosTarefa(std::string conversaId, bool comTitulo) {
  auto* p = new PainelDeTarefas{std::move(conversaId), comTitulo};
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(p->raiz, "painel-recursos-tarefa");
  p->titulo = gtk_label_new(nullptr);
  gtk_widget_set_name(p->titulo, "recursos-titulo");
  gchar* m = g_markup_printf_escaped("<b>%s</b>", t("Recursos ao vivo · últimos 30 minutos"));
  gtk_label_set_markup(GTK_LABEL(p->titulo), m);
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(p->titulo), 0);
  gtk_widget_set_no_show_all(p->titulo, TRUE);
  gtk_box_pack_start(GTK_BOX(p->raiz), p->titulo, FALSE, FALSE, 0);
  p->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(p->raiz), p->corpo, FALSE, FALSE, 0);
  // Listens only while on screen: a panel kept aside costs nothing.
  g_signal_connect(p->raiz, "map", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<PainelDeTarefas*>(d);
                     if (p->deMissoes) return;
                     auto agendar = [p] { p->agendar(); };
                     p->deRecursos = RecursosTarefaLonga::instance().adicionarOuvinte(agendar);
                     p->deTarefas = Tarefas::instance().adicionarOuvinte(agendar);
                     p->doEstado = nucleo(AppState::instance()).adicionarOuvinte(agendar);
                     p->deMissoes = MissoesLongas::instance().adicionarOuvinte(agendar);
                     p->agendar();
                   }),
                   p);
  auto soltar = +[](GtkWidget*, gpointer d) {
    auto* p = static_cast<PainelDeTarefas*>(d);
    if (!p->deMissoes) return;
    RecursosTarefaLonga::instance().removerOuvinte(p->deRecursos);
    Tarefas::instance().removerOuvinte(p->deTarefas);
    nucleo(AppState::instance()).removerOuvinte(p->doEstado);
    MissoesLongas::instance().removerOuvinte(p->deMissoes);
    p->deRecursos = p->deTarefas = p->doEstado = p->deMissoes = 0;
  };
  g_signal_connect(p->raiz, "unmap", G_CALLBACK(soltar), p);
  g_signal_connect_data(
      p->raiz, "destroy", G_CALLBACK(soltar), p,
      [](gpointer d, GClosure*) {
        auto* p = static_cast<PainelDeTarefas*>(d);
        if (p->pendente) g_source_remove(p->pendente);
        delete p;
      },
      GConnectFlags(0));
  p->montar();
  return p->raiz;
}

} // namespace zerezi
