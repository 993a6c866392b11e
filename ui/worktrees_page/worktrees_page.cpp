#include "ui/worktrees_page/worktrees_page.hpp"

#include <glib.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/isolamento_git/isolamento_git.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/menus/escolha_no_sistema.hpp"
#include "ui/menus/espera_do_fechamento.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"

namespace zerezi {
namespace {

struct PaginaDeWorktrees {
  AppState& estado;
  GtkWidget* raiz = nullptr;
  GtkWidget* campoRaiz = nullptr;
  GtkWidget* campoLimite = nullptr;
  GtkWidget* escolher = nullptr;
  GtkWidget* restaurar = nullptr;
  GtkWidget* atualizar = nullptr;
  GtkWidget* cabecalhoDaLista = nullptr;
  GtkWidget* lista = nullptr; // what follows the list header
  std::vector<WorktreeGerenciada> areas;
  std::string raizResolvida;
  bool carregando = true;
  bool salvando = false;
  // Work started here outlives the page; it only touches the page while this lives.
  std::shared_ptr<int> vida = std::make_shared<int>(0);

  explicit PaginaDeWorktrees(AppState& e) : estado(e) {}
  void desenharEstados();
  void desenharLista();
};

base::Tarefa<void> worktreesCarregar(PaginaDeWorktrees* p, std::weak_ptr<int> vida) {
  p->carregando = true;
  p->desenharEstados();
  p->desenharLista();
  const std::string guardada = p->estado.store.raizWorktrees();
  const std::string resolvida = IsolamentoGit::resolverRaiz(guardada);
  auto listar = IsolamentoGit::listar(resolvida);
  auto areas = co_await std::move(listar);
  if (vida.expired()) co_return;
  p->raizResolvida = resolvida;
  p->areas = std::move(areas);
  p->carregando = false;
  gtk_entry_set_placeholder_text(GTK_ENTRY(p->campoRaiz), p->raizResolvida.c_str());
  p->desenharEstados();
  p->desenharLista();
}

void worktreesRecarregar(PaginaDeWorktrees* p) {
  base::disparar(worktreesCarregar(p, p->vida), "[worktrees] listar as áreas");
}

base::Tarefa<void> worktreesSalvar(PaginaDeWorktrees* p, std::weak_ptr<int> vida) {
  p->salvando = true;
  p->desenharEstados();
  const std::string raiz = gtk_entry_get_text(GTK_ENTRY(p->campoRaiz));
  std::int64_t limite = 15;
  const std::string digitado = base::aparar(gtk_entry_get_text(GTK_ENTRY(p->campoLimite)));
  gchar* fim = nullptr;
  const gint64 lido = g_ascii_strtoll(digitado.c_str(), &fim, 10);
  if (!digitado.empty() && fim && *fim == '\0') limite = lido;
  // The page may close while the settings are written; the store outlives it.
  Store& store = p->estado.store;
  auto gravarRaiz = store.setRaizWorktrees(raiz);
  co_await std::move(gravarRaiz);
  auto gravarLimite = store.setWorktreesLimite(limite);
  co_await std::move(gravarLimite);
  if (vida.expired()) co_return;
  gtk_entry_set_text(GTK_ENTRY(p->campoLimite), std::to_string(store.worktreesLimite()).c_str());
  p->salvando = false;
  p->desenharEstados();
  auto carregar = worktreesCarregar(p, vida);
  co_await std::move(carregar);
}

void worktreesSalvarAgora(PaginaDeWorktrees* p) {
  base::disparar(worktreesSalvar(p, p->vida), "[worktrees] salvar");
}

base::Tarefa<void> worktreesEscolherRaiz(PaginaDeWorktrees* p, std::weak_ptr<int> vida) {
  auto escolher = largura::escolherNoSistema(p->raiz, t("Escolher"), largura::EscolhaNoSistema::pasta);
  const std::optional<std::string> pasta = co_await std::move(escolher);
  if (!pasta || vida.expired()) co_return;
  gtk_entry_set_text(GTK_ENTRY(p->campoRaiz), pasta->c_str());
  auto salvar = worktreesSalvar(p, vida);
  co_await std::move(salvar);
}

void worktreesAbrir(PaginaDeWorktrees* p, const std::string& caminho) {
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(caminho.c_str()), nullptr};
  GError* falha = nullptr;
  g_spawn_async(nullptr, argv, nullptr,
                GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                nullptr, nullptr, nullptr, &falha);
  if (!falha) return;
  avisarNoTopo(p->raiz, AvisoNoTopo{.texto = std::string(t("Não foi possível abrir")) + ": " + falha->message});
  g_error_free(falha);
}

// True only on "Remover"; any other way of closing cancels.
base::Tarefa<bool> worktreesConfirmar(GtkWidget* origem) {
  struct Pergunta {
    largura::EsperaDoFechamento fechou;
    std::function<void()> avisar = fechou.aviso();
    bool confirmou = false;
    GtkWidget* janela = nullptr;
    ~Pergunta() {
      if (!janela) return;
      g_signal_handlers_disconnect_by_data(janela, this);
      gtk_widget_destroy(janela);
    }
  };
  auto q = std::make_shared<Pergunta>();
  GtkWidget* topo = gtk_widget_get_toplevel(origem);
  q->janela = gtk_message_dialog_new(GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr,
                                     GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                     GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", t("Remover esta worktree limpa?"));
  gtk_widget_set_name(q->janela, "dialogo-remover-worktree");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(q->janela), "%s",
      t("Somente esta área descartável será removida. O projeto original não será alterado."));
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(q->janela), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "remover-worktree-cancelar");
  GtkWidget* remover = gtk_dialog_add_button(GTK_DIALOG(q->janela), t("Remover"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(remover, "remover-worktree-confirmar");
  gtk_style_context_add_class(gtk_widget_get_style_context(remover), "suggested-action");
  g_signal_connect(q->janela, "response", G_CALLBACK(+[](GtkDialog* d, gint resposta, gpointer dado) {
                     static_cast<Pergunta*>(dado)->confirmou = resposta == GTK_RESPONSE_ACCEPT;
                     gtk_widget_destroy(GTK_WIDGET(d));
                   }),
                   q.get());
  g_signal_connect(q->janela, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer dado) {
                     auto* x = static_cast<Pergunta*>(dado);
                     x->janela = nullptr;
                     x->avisar();
                   }),
                   q.get());
  gtk_widget_show_all(q->janela);
  co_await q->fechou;
  co_return q->confirmou;
}

constexpr const char* kAreaEmUso =
    "Um turno em andamento está usando esta área. Ela poderá ser removida quando ele terminar.";

base::Tarefa<void> worktreesRemover(PaginaDeWorktrees* p, std::weak_ptr<int> vida, WorktreeGerenciada area) {
  if (area.preservada) co_return;
  // Checked before the question so nobody confirms for nothing; the removal itself refuses it too.
  if (IsolamentoGit::emUso(area.caminho)) {
    avisarNoTopo(p->raiz, AvisoNoTopo{.texto = t(kAreaEmUso)});
    co_return;
  }
  auto perguntar = worktreesConfirmar(p->raiz);
  const bool sim = co_await std::move(perguntar);
  if (!sim || vida.expired()) co_return;
  auto remover = IsolamentoGit::remover(area);
  const bool removida = co_await std::move(remover);
  if (vida.expired()) co_return;
  if (!removida) {
    const bool emUso = IsolamentoGit::emUso(area.caminho);
    avisarNoTopo(p->raiz, AvisoNoTopo{.texto = emUso ? t(kAreaEmUso) : t("A área mudou e foi preservada.")});
  }
  auto carregar = worktreesCarregar(p, vida);
  co_await std::move(carregar);
}

GtkWidget* worktreesRotulo(const char* nome, const std::string& texto, bool negrito = false, bool apagado = false) {
  GtkWidget* l = gtk_label_new(nullptr);
  gtk_widget_set_name(l, nome);
  if (negrito) {
    gchar* m = g_markup_printf_escaped("<b>%s</b>", texto.c_str());
    gtk_label_set_markup(GTK_LABEL(l), m);
    g_free(m);
  } else {
    gtk_label_set_text(GTK_LABEL(l), texto.c_str());
  }
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  if (apagado) gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  return l;
}

GtkWidget* worktreesBloco(const char* nome) {
  GtkWidget* f = gtk_frame_new(nullptr);
  gtk_widget_set_name(f, nome);
  gtk_style_context_add_class(gtk_widget_get_style_context(f), "cartao");
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(f), caixa);
  return f;
}

void worktreesAmbar(GtkWidget* w) {
  static GtkCssProvider* css = [] {
    GtkCssProvider* c = gtk_css_provider_new();
    gtk_css_provider_load_from_data(c, "* { color: #B45309; }", -1, nullptr);
    return c;
  }();
  GtkStyleContext* estilo = gtk_widget_get_style_context(w);
  gtk_style_context_add_class(estilo, "worktree-preservada");
  gtk_style_context_add_provider(estilo, GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

GtkWidget* worktreesCaixaDo(GtkWidget* bloco) { return gtk_bin_get_child(GTK_BIN(bloco)); }

GtkWidget* worktreesBotaoIcone(const char* nome, const char* icone, const std::string& dica) {
  GtkWidget* b = gtk_button_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_name(b, nome);
  gtk_widget_set_tooltip_text(b, dica.c_str());
  gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
  return b;
}

// A switch row stored at once when changed.
GtkWidget* worktreesChave(const char* nome, const std::string& titulo, const std::string& subtitulo, bool ligado,
                          void (*mudar)(GtkSwitch*, GParamSpec*, gpointer), gpointer dado) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_margin_start(linha, 14);
  gtk_widget_set_margin_end(linha, 14);
  gtk_widget_set_margin_top(linha, 10);
  gtk_widget_set_margin_bottom(linha, 10);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textos), worktreesRotulo("", titulo), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), worktreesRotulo("", subtitulo, false, true), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  GtkWidget* chave = gtk_switch_new();
  gtk_widget_set_name(chave, nome);
  gtk_switch_set_active(GTK_SWITCH(chave), ligado);
  gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
  g_signal_connect(chave, "notify::active", G_CALLBACK(mudar), dado);
  gtk_box_pack_end(GTK_BOX(linha), chave, FALSE, FALSE, 0);
  return linha;
}

void PaginaDeWorktrees::desenharEstados() {
  gtk_widget_set_sensitive(escolher, !salvando);
  gtk_widget_set_sensitive(restaurar, !salvando);
  gtk_widget_set_sensitive(atualizar, !carregando);
}

void PaginaDeWorktrees::desenharLista() {
  const std::string cabeca = std::string(t("Áreas neste computador")) + " · " + std::to_string(areas.size());
  gchar* m = g_markup_printf_escaped("<b>%s</b>", cabeca.c_str());
  gtk_label_set_markup(GTK_LABEL(cabecalhoDaLista), m);
  g_free(m);
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(lista));
  for (GList* i = filhos; i; i = i->next) gtk_widget_destroy(GTK_WIDGET(i->data));
  g_list_free(filhos);
  if (carregando) {
    GtkWidget* barra = gtk_progress_bar_new();
    gtk_widget_set_name(barra, "worktrees-carregando");
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(barra));
    gtk_box_pack_start(GTK_BOX(lista), barra, FALSE, FALSE, 0);
  } else if (areas.empty()) {
    gtk_box_pack_start(GTK_BOX(lista), worktreesRotulo("worktrees-vazia", t("Nenhuma worktree ainda."), false, true),
                       FALSE, FALSE, 0);
  } else {
    GtkWidget* bloco = worktreesBloco("worktrees-areas");
    GtkWidget* caixa = worktreesCaixaDo(bloco);
    for (std::size_t i = 0; i < areas.size(); ++i) {
      const WorktreeGerenciada& a = areas[i];
      if (i) gtk_box_pack_start(GTK_BOX(caixa), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
      gtk_widget_set_name(linha, "worktree-area");
      gtk_widget_set_margin_start(linha, 14);
      gtk_widget_set_margin_end(linha, 8);
      gtk_widget_set_margin_top(linha, 8);
      gtk_widget_set_margin_bottom(linha, 8);
      GtkWidget* icone = gtk_image_new_from_icon_name(a.worktreeGit ? "media-playlist-consecutive-symbolic"
                                                                    : "package-x-generic-symbolic",
                                                      GTK_ICON_SIZE_LARGE_TOOLBAR);
      gtk_widget_set_name(icone, "worktree-icone");
      // Amber marks an area that is never removed automatically.
      if (a.preservada) worktreesAmbar(icone);
      gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
      GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
      GtkWidget* nome = worktreesRotulo("worktree-nome", std::filesystem::path(a.caminho).filename().string());
      gtk_label_set_line_wrap(GTK_LABEL(nome), FALSE);
      gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
      gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
      const std::string tipo = a.worktreeGit ? std::string("Git worktree") : std::string(t("Cofre local"));
      gtk_box_pack_start(GTK_BOX(textos),
                         worktreesRotulo("worktree-tipo", tipo + " · " + dataDaWorktree(a.modificadaEm), false, true),
                         FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
      GtkWidget* chip = gtk_label_new(a.preservada ? t("Preservada") : t("Limpa"));
      gtk_widget_set_name(chip, "worktree-estado");
      gtk_style_context_add_class(gtk_widget_get_style_context(chip), "chip");
      gtk_widget_set_valign(chip, GTK_ALIGN_CENTER);
      gtk_box_pack_start(GTK_BOX(linha), chip, FALSE, FALSE, 0);
      GtkWidget* abrir = worktreesBotaoIcone("worktree-abrir", "folder-open-symbolic", t("Abrir pasta"));
      g_object_set_data_full(G_OBJECT(abrir), "caminho", g_strdup(a.caminho.c_str()), g_free);
      g_signal_connect(abrir, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                         worktreesAbrir(static_cast<PaginaDeWorktrees*>(d),
                                        static_cast<const char*>(g_object_get_data(G_OBJECT(b), "caminho")));
                       }),
                       this);
      gtk_box_pack_start(GTK_BOX(linha), abrir, FALSE, FALSE, 0);
      if (!a.preservada) {
        GtkWidget* remover = worktreesBotaoIcone("worktree-remover", "user-trash-symbolic", t("Remover"));
        g_object_set_data(G_OBJECT(remover), "indice", GSIZE_TO_POINTER(i));
        g_signal_connect(remover, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                           auto* p = static_cast<PaginaDeWorktrees*>(d);
                           const auto i = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(b), "indice"));
                           if (i >= p->areas.size()) return;
                           base::disparar(worktreesRemover(p, p->vida, p->areas[i]), "[worktrees] remover");
                         }),
                         this);
        gtk_box_pack_start(GTK_BOX(linha), remover, FALSE, FALSE, 0);
      }
      gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(lista), bloco, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(lista);
}

} // namespace

std::string dataDaWorktree(std::int64_t quandoMs) {
  GDateTime* d = g_date_time_new_from_unix_local(quandoMs / 1000);
  if (!d) return {};
  gchar* s = g_date_time_format(d, "%d/%m %H:%M");
  std::string r = s ? s : "";
  g_free(s);
  g_date_time_unref(d);
  return r;
}

GtkWidget* WorktreesPage(AppState& estado, bool embutida) {
  auto* p = new PaginaDeWorktrees(estado);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_box_pack_start(GTK_BOX(coluna), worktreesRotulo("worktrees-titulo", t("Isolamento de tarefas"), true), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     worktreesRotulo("worktrees-explicacao",
                                     t("Cada tarefa de Código trabalha fora do projeto real. O Zerezi só promove as "
                                       "alterações depois da verificação final."),
                                     false, true),
                     FALSE, FALSE, 0);

  GtkWidget* bloco = worktreesBloco("worktrees-ajustes");
  GtkWidget* caixa = worktreesCaixaDo(bloco);
  GtkWidget* linhaRaiz = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_margin_start(linhaRaiz, 14);
  gtk_widget_set_margin_end(linhaRaiz, 14);
  gtk_widget_set_margin_top(linhaRaiz, 10);
  gtk_widget_set_margin_bottom(linhaRaiz, 10);
  GtkWidget* campo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(campo), worktreesRotulo("", t("Raiz das worktrees")), FALSE, FALSE, 0);
  p->campoRaiz = gtk_entry_new();
  gtk_widget_set_name(p->campoRaiz, "worktrees-raiz");
  gtk_entry_set_text(GTK_ENTRY(p->campoRaiz), estado.store.raizWorktrees().c_str());
  g_signal_connect(p->campoRaiz, "activate",
                   G_CALLBACK(+[](GtkEntry*, gpointer d) { worktreesSalvarAgora(static_cast<PaginaDeWorktrees*>(d)); }),
                   p);
  gtk_box_pack_start(GTK_BOX(campo), p->campoRaiz, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(campo),
                     worktreesRotulo("", t("Deixe em branco para usar a pasta segura padrão do Zerezi."), false, true),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linhaRaiz), campo, TRUE, TRUE, 0);
  p->escolher = worktreesBotaoIcone("worktrees-escolher", "folder-symbolic", t("Escolher pasta"));
  g_signal_connect(p->escolher, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* p = static_cast<PaginaDeWorktrees*>(d);
                     base::disparar(worktreesEscolherRaiz(p, p->vida), "[worktrees] escolher a raiz");
                   }),
                   p);
  gtk_box_pack_start(GTK_BOX(linhaRaiz), p->escolher, FALSE, FALSE, 0);
  p->restaurar = worktreesBotaoIcone("worktrees-restaurar", "edit-undo-symbolic", t("Restaurar padrão"));
  g_signal_connect(p->restaurar, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     auto* p = static_cast<PaginaDeWorktrees*>(d);
                     gtk_entry_set_text(GTK_ENTRY(p->campoRaiz), "");
                     worktreesSalvarAgora(p);
                   }),
                   p);
  gtk_box_pack_start(GTK_BOX(linhaRaiz), p->restaurar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), linhaRaiz, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  gtk_box_pack_start(
      GTK_BOX(caixa),
      worktreesChave("worktrees-buscar-upstream", t("Buscar upstream antes de criar"),
                     t("Quando houver remoto Git, faz fetch antes de abrir a nova área. Falha de rede não bloqueia o "
                       "trabalho local."),
                     estado.store.worktreesBuscarUpstream(),
                     +[](GtkSwitch* s, GParamSpec*, gpointer d) {
                       auto* p = static_cast<PaginaDeWorktrees*>(d);
                       base::disparar(p->estado.store.setWorktreesBuscarUpstream(gtk_switch_get_active(s)),
                                      "[worktrees] buscar upstream");
                     },
                     p),
      FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  gtk_box_pack_start(
      GTK_BOX(caixa),
      worktreesChave("worktrees-limpeza", t("Limpar worktrees antigas automaticamente"),
                     t("Só remove áreas limpas e descartáveis. Alterações, conflitos e retomadas são sempre "
                       "preservados."),
                     estado.store.worktreesLimpezaAutomatica(),
                     +[](GtkSwitch* s, GParamSpec*, gpointer d) {
                       auto* p = static_cast<PaginaDeWorktrees*>(d);
                       base::disparar(p->estado.store.setWorktreesLimpezaAutomatica(gtk_switch_get_active(s)),
                                      "[worktrees] limpeza automática");
                     },
                     p),
      FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  GtkWidget* linhaLimite = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_margin_start(linhaLimite, 14);
  gtk_widget_set_margin_end(linhaLimite, 14);
  gtk_widget_set_margin_top(linhaLimite, 10);
  gtk_widget_set_margin_bottom(linhaLimite, 10);
  GtkWidget* textosLimite = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textosLimite), worktreesRotulo("", t("Limite de áreas limpas")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textosLimite),
                     worktreesRotulo("", t("Áreas preservadas não entram neste limite."), false, true), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linhaLimite), textosLimite, TRUE, TRUE, 0);
  p->campoLimite = gtk_entry_new();
  gtk_widget_set_name(p->campoLimite, "worktrees-limite");
  gtk_entry_set_width_chars(GTK_ENTRY(p->campoLimite), 5);
  gtk_entry_set_alignment(GTK_ENTRY(p->campoLimite), 0.5);
  gtk_widget_set_valign(p->campoLimite, GTK_ALIGN_CENTER);
  gtk_entry_set_text(GTK_ENTRY(p->campoLimite), std::to_string(estado.store.worktreesLimite()).c_str());
  g_signal_connect(p->campoLimite, "activate",
                   G_CALLBACK(+[](GtkEntry*, gpointer d) { worktreesSalvarAgora(static_cast<PaginaDeWorktrees*>(d)); }),
                   p);
  gtk_box_pack_end(GTK_BOX(linhaLimite), p->campoLimite, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), linhaLimite, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), bloco, FALSE, FALSE, 0);

  GtkWidget* linhaDaLista = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  p->cabecalhoDaLista = gtk_label_new(nullptr);
  gtk_widget_set_name(p->cabecalhoDaLista, "worktrees-cabecalho");
  gtk_label_set_xalign(GTK_LABEL(p->cabecalhoDaLista), 0);
  gtk_box_pack_start(GTK_BOX(linhaDaLista), p->cabecalhoDaLista, TRUE, TRUE, 0);
  p->atualizar = worktreesBotaoIcone("worktrees-atualizar", "view-refresh-symbolic", t("Atualizar"));
  g_signal_connect(p->atualizar, "clicked",
                   G_CALLBACK(+[](GtkButton*, gpointer d) { worktreesRecarregar(static_cast<PaginaDeWorktrees*>(d)); }),
                   p);
  gtk_box_pack_end(GTK_BOX(linhaDaLista), p->atualizar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linhaDaLista, FALSE, FALSE, 0);
  p->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(coluna), p->lista, FALSE, FALSE, 0);

  p->raiz = conta_extra::pagina("worktrees_page", conta_extra::cabecalho("Worktrees", embutida), Miolo(coluna, 980));
  g_signal_connect(p->raiz, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer d) { delete static_cast<PaginaDeWorktrees*>(d); }), p);
  gtk_widget_show_all(p->raiz);
  worktreesRecarregar(p);
  return p->raiz;
}

void instalarPaginaDeWorktrees() {
  PaginasDosAjustes::registrar("worktrees", [](AppState& estado, bool embutida) { return WorktreesPage(estado, embutida); });
}

} // namespace zerezi
