#include "ui/tarefas_paralelas_painel/linha_paralela.hpp"

#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/git_paralelo/git_paralelo.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/terminal.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/git_tarefa_paralela_page/git_tarefa_paralela_page.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/terminal/terminal_view.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::tarefas_paralelas {
namespace {

enum class AcaoParalela { git, terminal, pausar, retomar, cancelar };

std::optional<AreaGitParalela> areaDe(const Tarefa& tarefa) {
  return AreaGitParalela::deJson(nlohmann::ordered_json::parse(tarefa.areaParalela, nullptr, false));
}

const char* rotuloDoEstadoParalelo(const Tarefa& tarefa) {
  if (tarefa.aguardandoVaga) return "Esperando vaga";
  switch (tarefa.estado) {
    case EstadoTarefa::rodando: return "rodando";
    case EstadoTarefa::pausada: return "pausada";
    case EstadoTarefa::terminou: return "concluída";
    case EstadoTarefa::falhou: return "falhou";
    case EstadoTarefa::parada: return "parada";
  }
  return "parada";
}

// From its registration to its end, or to now while it has none.
std::chrono::milliseconds duracaoDaTarefa(const Tarefa& tarefa) {
  const std::int64_t fim = tarefa.fim ? *tarefa.fim : g_get_real_time() / 1000;
  return std::chrono::milliseconds{std::max<std::int64_t>(fim - tarefa.criadaEm, 0)};
}

// The registry's task the row shows, or none once the row is gone, hidden,
// built under another account or showing a record since replaced.
const Tarefa* tarefaDaLinha(const LinhaParalela& l) {
  if (!l.linha || !gtk_widget_get_mapped(l.linha)) return nullptr;
  auto& tarefas = Tarefas::instance();
  if (tarefas.chaveDoDonoAtual() != l.dono) return nullptr;
  const Tarefa* t = tarefas.porId(l.id);
  if (!t || t->serie != l.serie || !tarefas.pertenceAContaAtual(*t)) return nullptr;
  return t;
}

// In the window's layout area or as a page of its navigator; stand-alone,
// in a window of its own over the panel's.
void abrirTelaDaLinha(GtkWidget* origem, const std::string& chave, const std::string& titulo,
                      const std::function<GtkWidget*()>& construtor) {
  if (Navegador* n = navegadorDe(origem)) {
    abrirTela(chave, construtor, *n, std::nullopt);
    return;
  }
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(janela, chave.c_str());
  gtk_window_set_title(GTK_WINDOW(janela), titulo.c_str());
  GtkWidget* topo = gtk_widget_get_toplevel(origem);
  if (GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(janela), GTK_WINDOW(topo));
  gtk_window_set_default_size(GTK_WINDOW(janela), 760, 640);
  gtk_container_add(GTK_CONTAINER(janela), construtor());
  gtk_widget_show_all(janela);
}

GtkWidget* paginaDoTerminalParalelo(const std::string& id, const std::string& titulo) {
  GtkWidget* pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(pagina, "terminal-paralela");
  GtkWidget* cabecalho = gtk_label_new(titulo.c_str());
  gtk_widget_set_name(cabecalho, "terminal-paralela-titulo");
  gtk_label_set_xalign(GTK_LABEL(cabecalho), 0);
  gtk_label_set_ellipsize(GTK_LABEL(cabecalho), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(cabecalho), "title");
  gtk_container_set_border_width(GTK_CONTAINER(pagina), 0);
  gtk_widget_set_margin_start(cabecalho, 12);
  gtk_widget_set_margin_top(cabecalho, 8);
  gtk_widget_set_margin_bottom(cabecalho, 8);
  gtk_box_pack_start(GTK_BOX(pagina), cabecalho, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(pagina), TerminalView(id), TRUE, TRUE, 0);
  return pagina;
}

base::Tarefa<void> abrirTerminalDaLinha(std::weak_ptr<LinhaParalela> fraca, std::string id, std::string pasta,
                                        std::string titulo) {
  auto abrir = Terminais::instance().de(id).abrir(pasta);
  // A shell that did not open says why in the terminal's own notice line.
  co_await std::move(abrir);
  auto l = fraca.lock();
  if (!l || !tarefaDaLinha(*l)) co_return;
  abrirTelaDaLinha(l->linha, "terminal-paralela-" + id, titulo, [id, titulo] {
    return paginaDoTerminalParalelo(id, titulo);
  });
}

// Pause, resume and cancel answer false for a task that moved on meanwhile:
// the row then simply shows where it stands. A refusal says why.
base::Tarefa<void> controlarTarefaDaLinha(std::weak_ptr<LinhaParalela> fraca, std::string id, AcaoParalela acao) {
  std::string falha;
  try {
    auto& tarefas = Tarefas::instance();
    if (acao == AcaoParalela::pausar) co_await tarefas.pausar(id);
    else if (acao == AcaoParalela::retomar) co_await tarefas.retomar(id);
    else co_await tarefas.parar(id);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    falha = e.what();
  }
  auto l = fraca.lock();
  if (!falha.empty() && l && l->linha) avisarNoTopo(l->linha, AvisoNoTopo{.texto = falha});
}

void agirNaLinha(const std::shared_ptr<LinhaParalela>& l, AcaoParalela acao) {
  const Tarefa* t = tarefaDaLinha(*l);
  if (!t) return;
  switch (acao) {
    case AcaoParalela::git: abrirGitDaLinhaParalela(*l); return;
    case AcaoParalela::terminal: {
      const auto area = areaDe(*t);
      if (!area) return;
      base::disparar(abrirTerminalDaLinha(l, t->id, area->caminho, t->titulo), "terminal da tarefa paralela");
      return;
    }
    case AcaoParalela::pausar:
    case AcaoParalela::retomar:
    case AcaoParalela::cancelar:
      // Not tied to the row: a pause under way ends even when the panel goes.
      base::disparar(controlarTarefaDaLinha(l, t->id, acao), "controle da tarefa paralela");
      return;
  }
}

std::vector<SecaoDoMenu<AcaoParalela>> itensDaLinha(const Tarefa& tarefa) {
  std::vector<ItemDoMenu<AcaoParalela>> itens;
  auto item = [&](const char* rotulo, const char* icone, AcaoParalela acao, const char* chave, bool perigo = false) {
    itens.push_back({.rotulo = t(rotulo), .icone = icone, .valor = acao, .perigo = perigo, .chave = chave});
  };
  item("Git e revisão", "emblem-shared-symbolic", AcaoParalela::git, "paralela-git");
  item("Terminal", "utilities-terminal-symbolic", AcaoParalela::terminal, "paralela-terminal");
  if (tarefa.estado == EstadoTarefa::rodando)
    item("Pausar", "media-playback-pause-symbolic", AcaoParalela::pausar, "paralela-pausar");
  if (tarefa.estado == EstadoTarefa::pausada && !tarefa.aguardandoVaga)
    item("Retomar", "media-playback-start-symbolic", AcaoParalela::retomar, "paralela-retomar");
  if (tarefa.estado == EstadoTarefa::rodando || tarefa.estado == EstadoTarefa::pausada)
    item("Cancelar", "process-stop-symbolic", AcaoParalela::cancelar, "paralela-cancelar", true);
  return {{.titulo = std::nullopt, .itens = std::move(itens)}};
}

base::Tarefa<void> menuDaLinha(std::weak_ptr<LinhaParalela> fraca, std::optional<largura::Ponto> noPonteiro) {
  std::optional<AcaoParalela> escolha;
  {
    auto l = fraca.lock();
    const Tarefa* t = l ? tarefaDaLinha(*l) : nullptr;
    if (!t) co_return;
    auto secoes = itensDaLinha(*t);
    auto menu = noPonteiro ? menuComSecoes<AcaoParalela>(l->linha, *noPonteiro, std::move(secoes))
                           : menuNoControle<AcaoParalela>(l->menu, std::move(secoes));
    l.reset();
    escolha = co_await std::move(menu);
  }
  auto l = fraca.lock();
  if (escolha && l) agirNaLinha(l, *escolha);
}

GtkWidget* rotuloDaLinha(const char* nome, bool secundario) {
  GtkWidget* r = gtk_label_new("");
  gtk_widget_set_name(r, nome);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_ellipsize(GTK_LABEL(r), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(r), TRUE);
  if (secundario) gtk_style_context_add_class(gtk_widget_get_style_context(r), "dim-label");
  return r;
}

} // namespace

std::string duracaoCurtaParalela(std::chrono::milliseconds duracao) {
  const auto segundos = std::max<std::int64_t>(duracao.count() / 1000, 0);
  if (segundos >= 60) return std::to_string(segundos / 60) + "min";
  return std::to_string(segundos) + "s";
}

std::shared_ptr<LinhaParalela> criarLinhaParalela(const Tarefa& tarefa, std::string dono) {
  auto l = std::make_shared<LinhaParalela>();
  l->dono = std::move(dono);
  l->id = tarefa.id;
  l->serie = tarefa.serie;
  l->linha = gtk_list_box_row_new();
  gtk_widget_set_name(l->linha, ("paralela-" + tarefa.id).c_str());
  g_object_set_data_full(G_OBJECT(l->linha), "linha-paralela", new std::shared_ptr<LinhaParalela>(l),
                         [](gpointer d) { delete static_cast<std::shared_ptr<LinhaParalela>*>(d); });
  g_signal_connect(l->linha, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto& l = **static_cast<std::shared_ptr<LinhaParalela>*>(d);
                     l.linha = l.menu = nullptr;
                   }),
                   g_object_get_data(G_OBJECT(l->linha), "linha-paralela"));

  // A secondary click anywhere on the row opens its menu at the pointer.
  GtkWidget* toque = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(toque), FALSE);
  gtk_container_add(GTK_CONTAINER(l->linha), toque);
  std::weak_ptr<LinhaParalela> fraca = l;
  auto* dado = new std::weak_ptr<LinhaParalela>(fraca);
  g_signal_connect_data(toque, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEvent* e, gpointer d) -> gboolean {
                          if (e->button.button != GDK_BUTTON_SECONDARY) return FALSE;
                          if (auto l = static_cast<std::weak_ptr<LinhaParalela>*>(d)->lock())
                            abrirMenuDaLinhaParalela(l, e);
                          return TRUE;
                        }),
                        dado, [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<LinhaParalela>*>(d); },
                        GConnectFlags(0));
  // The keyboard's menu key (or Shift+F10) on the row opens it under its button.
  g_signal_connect_data(l->linha, "popup-menu", G_CALLBACK(+[](GtkWidget*, gpointer d) -> gboolean {
                          if (auto l = static_cast<std::weak_ptr<LinhaParalela>*>(d)->lock())
                            abrirMenuDaLinhaParalela(l, nullptr);
                          return TRUE;
                        }),
                        new std::weak_ptr<LinhaParalela>(fraca),
                        [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<LinhaParalela>*>(d); },
                        GConnectFlags(0));

  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 8);
  gtk_container_add(GTK_CONTAINER(toque), caixa);
  GtkWidget* icone = gtk_image_new_from_icon_name("emblem-shared-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_valign(icone, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(caixa), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  l->titulo = rotuloDaLinha("paralela-titulo", false);
  l->estado = rotuloDaLinha("paralela-estado", true);
  l->branch = rotuloDaLinha("paralela-branch", true);
  l->espera = rotuloDaLinha("paralela-espera", true);
  for (GtkWidget* r : {l->titulo, l->estado, l->branch, l->espera}) gtk_box_pack_start(GTK_BOX(textos), r, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
  l->menu = gtk::botaoDeIcone("view-more-symbolic", "paralela-mais", t("Mais opções"));
  gtk_widget_set_valign(l->menu, GTK_ALIGN_CENTER);
  g_signal_connect_data(l->menu, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                          if (auto l = static_cast<std::weak_ptr<LinhaParalela>*>(d)->lock())
                            abrirMenuDaLinhaParalela(l, nullptr);
                        }),
                        new std::weak_ptr<LinhaParalela>(fraca),
                        [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<LinhaParalela>*>(d); },
                        GConnectFlags(0));
  gtk_box_pack_end(GTK_BOX(caixa), l->menu, FALSE, FALSE, 0);
  atualizarLinhaParalela(*l, tarefa, std::nullopt);
  return l;
}

void atualizarLinhaParalela(LinhaParalela& l, const Tarefa& tarefa, std::optional<std::chrono::milliseconds> espera) {
  const std::string estado = std::string(t(rotuloDoEstadoParalelo(tarefa))) + " · " +
                             duracaoCurtaParalela(duracaoDaTarefa(tarefa));
  const auto area = areaDe(tarefa);
  const std::string previsao = espera ? std::string(t("Espera estimada")) + ": " + duracaoCurtaParalela(*espera)
                                      : std::string(t("Sem previsão ainda"));
  gtk::definirTexto(l.titulo, tarefa.titulo);
  gtk::definirTexto(l.estado, estado);
  gtk::definirTexto(l.branch, area ? area->branch : std::string());
  gtk::definirTexto(l.espera, previsao);
  // A screen reader reads the row as a whole: its title, then the three lines.
  AtkObject* a = gtk_widget_get_accessible(l.linha);
  atk_object_set_name(a, tarefa.titulo.c_str());
  atk_object_set_description(a, (estado + ", " + (area ? area->branch + ", " : std::string()) + previsao).c_str());
}

void abrirMenuDaLinhaParalela(const std::shared_ptr<LinhaParalela>& l, const GdkEvent* clique) {
  std::optional<largura::Ponto> ponto;
  if (clique && l->linha) {
    GtkWidget* topo = gtk_widget_get_toplevel(l->linha);
    gint ox = 0, oy = 0;
    if (GdkWindow* w = gtk_widget_get_window(topo)) gdk_window_get_origin(w, &ox, &oy);
    ponto = largura::Ponto{clique->button.x_root - ox, clique->button.y_root - oy};
  }
  // Holds the row only weakly: a row rebuilt while its menu is open is left alone.
  base::disparar(menuDaLinha(l, ponto), "menu da tarefa paralela");
}

void abrirGitDaLinhaParalela(LinhaParalela& l) {
  const Tarefa* t = tarefaDaLinha(l);
  if (!t) return;
  auto area = areaDe(*t);
  if (!area) return;
  Tarefa tarefa = *t;
  abrirTelaDaLinha(l.linha, "git-paralela-" + tarefa.id, tarefa.titulo + " · Git",
                   [tarefa, area = *area] { return git_tarefa_paralela::GitTarefaParalelaPage(tarefa, area); });
}

} // namespace zerezi::tarefas_paralelas
