#include "ui/biblioteca_tela_cheia/tela_cheia.hpp"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <set>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/navegador.hpp"
#include "base/cancelamento.hpp"
#include "base/ouvivel.hpp"
#include "textos/idioma.hpp"
#include "ui/biblioteca_tela_cheia/corpo_da_tela_cheia.hpp"
#include "ui/biblioteca_tela_cheia/imagem_ampliavel.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::biblioteca_ui {
namespace {

constexpr int kFade = 200;        // ms, in and out
constexpr int kDeslize = 220;     // ms between pages
constexpr double kArrasteParaPassar = 60; // px of a mostly horizontal drag

void instalarCss() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss("#biblioteca-tela-cheia-fundo { background-color: black; color: white; }"
                           "#biblioteca-tela-cheia-fundo label { color: white; }"
                           "#biblioteca-tela-cheia-fundo .tela-cheia-fraco { color: rgba(255,255,255,0.7); }"
                           "#biblioteca-tela-cheia-fundo .tela-cheia-titulo-do-cartao { font-weight: 600; }"
                           "#biblioteca-tela-cheia-fundo button.tela-cheia-acao { color: white; padding: 6px 2px; }"
                           "#biblioteca-tela-cheia-fundo button.tela-cheia-acao image { color: white; }"
                           "#tela-cheia-fechar { color: white; }"
                           "#biblioteca-tela-cheia-fundo button.tela-cheia-botao { background-image: none;"
                           " background-color: rgba(255,255,255,0.16); border-color: rgba(255,255,255,0.3);"
                           " color: white; text-shadow: none; box-shadow: none; -gtk-icon-shadow: none; }"
                           "#biblioteca-tela-cheia-fundo button.tela-cheia-botao:hover {"
                           " background-color: rgba(255,255,255,0.26); }"
                           "#biblioteca-tela-cheia-fundo button.tela-cheia-botao:disabled {"
                           " background-color: rgba(255,255,255,0.08); }"
                           "#biblioteca-tela-cheia-fundo button.tela-cheia-botao:disabled label {"
                           " color: rgba(255,255,255,0.6); }"
                           ".tela-cheia-veu { background-color: rgba(0,0,0,0.46); }");
}

struct TelaCheia : std::enable_shared_from_this<TelaCheia> {
  TelaCheia(AppState& e, OperacoesDaTelaCheia o) : estado(e), ops(std::move(o)) {}
  ~TelaCheia() {
    pararDeOuvir();
    esquecerFocoAnterior();
  }

  AppState& estado;
  OperacoesDaTelaCheia ops;
  std::vector<ItemDaBiblioteca> itens;
  int atual = 0;
  EscopoDaBiblioteca escopo;
  std::set<std::string> revelados;
  bool aberta = true;
  base::Ouvivel::Id ouvinte = 0;

  GtkWidget* camada = nullptr; // the revealer on the window's overlay
  GtkWidget* focoAnterior = nullptr; // where the keyboard was; back there on closing
  GtkWidget* fundo = nullptr;
  GtkWidget* barra = nullptr;
  GtkWidget* titulo = nullptr;
  GtkWidget* iconeDaOrigem = nullptr;
  GtkWidget* origem = nullptr;
  GtkWidget* contador = nullptr;
  GtkWidget* botaoFechar = nullptr;
  GtkWidget* areaDoPager = nullptr;
  GtkWidget* pilha = nullptr;
  GtkWidget* acoes = nullptr;
  std::map<std::string, GtkWidget*> paginas; // by item id, built when first shown
  GtkGesture* arraste = nullptr;
  double ultimoX = 0, ultimoY = 0;
  bool movendoImagem = false;
  double rolagem = 0;
  guint32 ultimaPassagem = 0;

  void esquecerFocoAnterior() {
    if (focoAnterior) g_object_remove_weak_pointer(G_OBJECT(focoAnterior), reinterpret_cast<gpointer*>(&focoAnterior));
    focoAnterior = nullptr;
  }
  void pararDeOuvir() {
    if (ouvinte) nucleo(estado).removerOuvinte(std::exchange(ouvinte, 0));
  }

  GtkWidget* paginaDe(const ItemDaBiblioteca& item);
  void reconstruirPagina(const std::string& id);
  void mostrar(int alvo);
  void atualizarBarra();
  void atualizarAcoes();
  void esvaziar();
  void fechar();
  void aoMudarConta();
  void manterOFoco();
  GtkWidget* imagemAtual() const;
};

std::weak_ptr<TelaCheia>* fracoDe(GtkWidget* w) {
  return static_cast<std::weak_ptr<TelaCheia>*>(g_object_get_data(G_OBJECT(w), "zerezi-tela-cheia-fraca"));
}

GtkWidget* TelaCheia::paginaDe(const ItemDaBiblioteca& item) {
  if (auto p = paginas.find(item.id); p != paginas.end()) return p->second;
  GtkWidget* pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(pagina, ("pagina-tela-cheia-" + item.id).c_str());
  gtk_stack_add_named(GTK_STACK(pilha), pagina, item.id.c_str());
  paginas[item.id] = pagina;
  reconstruirPagina(item.id);
  return pagina;
}

void TelaCheia::reconstruirPagina(const std::string& id) {
  auto p = paginas.find(id);
  auto item = std::find_if(itens.begin(), itens.end(), [&](const ItemDaBiblioteca& i) { return i.id == id; });
  if (p == paginas.end() || item == itens.end()) return;
  gtk::esvaziar(p->second);
  std::weak_ptr<TelaCheia> fraco = weak_from_this();
  ComoMostrarOCorpo como;
  como.revelado = revelados.contains(id);
  como.revelar = [fraco, id] {
    auto v = fraco.lock();
    if (!v || !v->aberta) return;
    v->revelados.insert(id);
    // From the loop: the button being clicked goes with the old body.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer d) -> gboolean {
          auto* par = static_cast<std::pair<std::weak_ptr<TelaCheia>, std::string>*>(d);
          if (auto v = par->first.lock(); v && v->aberta) v->reconstruirPagina(par->second);
          return G_SOURCE_REMOVE;
        },
        new std::pair<std::weak_ptr<TelaCheia>, std::string>(fraco, id),
        +[](gpointer d) { delete static_cast<std::pair<std::weak_ptr<TelaCheia>, std::string>*>(d); });
  };
  como.abrirArquivo = [fraco, copia = *item] {
    auto v = fraco.lock();
    if (!v || !v->aberta || !v->ops.abrirArquivo) return;
    if (_escopoDaBiblioteca(v->estado) != v->escopo) return;
    base::disparar(v->ops.abrirArquivo(copia), "abrir um arquivo da biblioteca");
  };
  GtkWidget* corpo = corpoDoItem(estado, *item, std::move(como));
  gtk_widget_set_hexpand(corpo, TRUE);
  gtk_widget_set_vexpand(corpo, TRUE);
  g_object_set_data(G_OBJECT(p->second), "zerezi-imagem", g_object_get_data(G_OBJECT(corpo), "zerezi-imagem"));
  gtk_box_pack_start(GTK_BOX(p->second), corpo, TRUE, TRUE, 0);
  gtk_widget_show_all(p->second);
  manterOFoco();
}

GtkWidget* TelaCheia::imagemAtual() const {
  if (itens.empty()) return nullptr;
  auto p = paginas.find(itens[atual].id);
  return p == paginas.end() ? nullptr : static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(p->second), "zerezi-imagem"));
}

void TelaCheia::mostrar(int alvo) {
  if (!aberta || itens.empty()) return;
  alvo = std::clamp(alvo, 0, static_cast<int>(itens.size()) - 1);
  const bool adiante = alvo >= atual;
  atual = alvo;
  GtkWidget* pagina = paginaDe(itens[atual]);
  if (gtk_stack_get_visible_child(GTK_STACK(pilha)) != pagina) {
    gtk_stack_set_transition_type(GTK_STACK(pilha), adiante ? GTK_STACK_TRANSITION_TYPE_SLIDE_LEFT
                                                            : GTK_STACK_TRANSITION_TYPE_SLIDE_RIGHT);
    gtk_stack_set_visible_child(GTK_STACK(pilha), pagina);
  }
  atualizarBarra();
  atualizarAcoes();
  manterOFoco();
}

void TelaCheia::atualizarBarra() {
  if (itens.empty()) return;
  const ItemDaBiblioteca& item = itens[atual];
  gtk::definirTexto(titulo, _tituloDoItem(item));
  const RotuloComIcone o = _rotuloDaOrigem(item.origem);
  gtk_image_set_from_icon_name(GTK_IMAGE(iconeDaOrigem), o.icone.c_str(), GTK_ICON_SIZE_MENU);
  gtk::definirTexto(origem, o.rotulo + " · " + _quando(item.criadoEm));
  // Not translated: a position, the same in every language.
  gtk::definirTexto(contador, std::to_string(atual + 1) + "/" + std::to_string(itens.size()));
  gtk_widget_set_visible(contador, itens.size() > 1);
}

base::Tarefa<void> executar(std::weak_ptr<TelaCheia> fraco, AcaoImagem acao);

void TelaCheia::atualizarAcoes() {
  gtk::esvaziar(acoes);
  if (itens.empty() || !ops.acoesDe) return;
  std::weak_ptr<TelaCheia> fraco = weak_from_this();
  guint quantos = 0;
  for (AcaoImagem a : ops.acoesDe(itens[atual])) {
    if (a == AcaoImagem::abrir) continue;
    ++quantos;
    const RotuloComIcone daPagina = ops.rotuloDaAcao ? ops.rotuloDaAcao(a) : RotuloComIcone{};
    GtkWidget* b = _BotaoDaTelaCheia("tela-cheia-" + std::string(nomeDaAcao(a)), rotuloNaTelaCheia(a, daPagina.rotulo),
                                     daPagina.icone, [fraco, a] {
                                       base::disparar(executar(fraco, a), "uma ação do visualizador da biblioteca");
                                     });
    gtk_flow_box_insert(GTK_FLOW_BOX(acoes), b, -1);
    // The button takes the focus, not the flow box's cell around it.
    gtk_widget_set_can_focus(gtk_widget_get_parent(b), FALSE);
  }
  // One line as wide as its buttons, so that it centres; narrower, it wraps.
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(acoes), std::max(1u, quantos));
  gtk_widget_show_all(acoes);
}

// Keys reach the viewer through a focused control of its own; a rebuilt row
// or page may have taken the focused one away.
void TelaCheia::manterOFoco() {
  if (!aberta) return;
  GtkWidget* janela = gtk_widget_get_toplevel(fundo);
  GtkWidget* foco = GTK_IS_WINDOW(janela) ? gtk_window_get_focus(GTK_WINDOW(janela)) : nullptr;
  if (!foco || !gtk_widget_is_ancestor(foco, fundo)) gtk_widget_grab_focus(botaoFechar);
}

void TelaCheia::esvaziar() {
  itens.clear();
  for (auto& [id, pagina] : paginas) gtk_widget_destroy(pagina);
  paginas.clear();
  gtk::esvaziar(acoes);
  gtk_widget_hide(barra);
}

void TelaCheia::fechar() {
  if (!aberta) return;
  aberta = false;
  pararDeOuvir();
  if (arraste) gtk_event_controller_reset(GTK_EVENT_CONTROLLER(arraste));
  gtk_widget_set_sensitive(fundo, FALSE);
  gtk_revealer_set_reveal_child(GTK_REVEALER(camada), FALSE);
  if (focoAnterior && gtk_widget_get_toplevel(focoAnterior) == gtk_widget_get_toplevel(camada))
    gtk_widget_grab_focus(focoAnterior);
  esquecerFocoAnterior();
  // Destroyed once faded out, from the loop: the close may come from one of its own buttons.
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, kFade + 30,
      +[](gpointer d) -> gboolean {
        gtk_widget_destroy(GTK_WIDGET(d));
        return G_SOURCE_REMOVE;
      },
      g_object_ref(camada), g_object_unref);
}

void TelaCheia::aoMudarConta() {
  if (!aberta || itens.empty() || _escopoDaBiblioteca(estado) == escopo) return;
  // Nothing of the former account stays on screen or within reach.
  esvaziar();
  fechar();
}

base::Tarefa<void> executar(std::weak_ptr<TelaCheia> fraco, AcaoImagem acao) {
  std::shared_ptr<TelaCheia> v = fraco.lock();
  if (!v || !v->aberta || v->itens.empty() || !v->ops.executarAcao) co_return;
  if (_escopoDaBiblioteca(v->estado) != v->escopo) co_return;
  const ItemDaBiblioteca item = v->itens[v->atual];
  const auto executarAcao = v->ops.executarAcao;
  if (acao == AcaoImagem::localizar) {
    v->fechar();
    v.reset();
    auto t = executarAcao(acao, item);
    co_await std::move(t);
    co_return;
  }
  v.reset(); // the viewer may close while the page works
  bool removido = false;
  try {
    auto t = executarAcao(acao, item);
    removido = co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_warning("[biblioteca] ação do visualizador falhou: %s", e.what());
  }
  v = fraco.lock();
  if (!removido || !v || !v->aberta || v->itens.empty() || _escopoDaBiblioteca(v->estado) != v->escopo) co_return;
  // By id: the person may have moved to another page meanwhile.
  auto onde = std::find_if(v->itens.begin(), v->itens.end(), [&](const ItemDaBiblioteca& i) { return i.id == item.id; });
  if (onde == v->itens.end()) co_return;
  const int indice = static_cast<int>(onde - v->itens.begin());
  v->itens.erase(onde);
  if (auto p = v->paginas.find(item.id); p != v->paginas.end()) {
    gtk_widget_destroy(p->second);
    v->paginas.erase(p);
  }
  if (v->itens.empty()) {
    v->fechar();
    co_return;
  }
  if (indice < v->atual) --v->atual;
  v->atual = std::min(v->atual, static_cast<int>(v->itens.size()) - 1);
  const int alvo = v->atual;
  v->atual = indice > alvo ? alvo + 1 : alvo; // slide back towards the earlier item
  v->mostrar(alvo);
}

// ---- moving between pages ----

void passar(TelaCheia* v, int delta) {
  if (!v->aberta || v->itens.empty()) return;
  const int alvo = std::clamp(v->atual + delta, 0, static_cast<int>(v->itens.size()) - 1);
  if (alvo != v->atual) v->mostrar(alvo);
}

void conectarGestos(TelaCheia* v) {
  v->arraste = gtk_gesture_drag_new(v->areaDoPager);
  g_object_set_data_full(G_OBJECT(v->areaDoPager), "zerezi-arraste", v->arraste, g_object_unref);
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(v->arraste), GTK_PHASE_BUBBLE);
  g_signal_connect(v->arraste, "drag-begin", G_CALLBACK(+[](GtkGestureDrag*, double, double, gpointer d) {
                     auto* v = static_cast<TelaCheia*>(d);
                     v->ultimoX = v->ultimoY = 0;
                     v->movendoImagem = escalaDaImagem(v->imagemAtual()) > kEscalaMinimaDaImagem;
                   }),
                   v);
  g_signal_connect(v->arraste, "drag-update", G_CALLBACK(+[](GtkGestureDrag*, double x, double y, gpointer d) {
                     auto* v = static_cast<TelaCheia*>(d);
                     // A zoomed picture pans under the finger; otherwise the drag turns pages at its end.
                     if (v->movendoImagem) moverImagem(v->imagemAtual(), x - v->ultimoX, y - v->ultimoY);
                     v->ultimoX = x;
                     v->ultimoY = y;
                   }),
                   v);
  g_signal_connect(v->arraste, "drag-end", G_CALLBACK(+[](GtkGestureDrag*, double x, double y, gpointer d) {
                     auto* v = static_cast<TelaCheia*>(d);
                     if (v->movendoImagem) return;
                     if (std::abs(x) >= kArrasteParaPassar && std::abs(x) > 1.5 * std::abs(y)) passar(v, x < 0 ? 1 : -1);
                   }),
                   v);
  gtk_widget_add_events(v->areaDoPager, GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
  g_signal_connect(v->areaDoPager, "scroll-event", G_CALLBACK(+[](GtkWidget*, GdkEventScroll* ev, gpointer d) -> gboolean {
                     auto* v = static_cast<TelaCheia*>(d);
                     if (ev->state & GDK_CONTROL_MASK) return FALSE;
                     if (ev->direction == GDK_SCROLL_LEFT || ev->direction == GDK_SCROLL_RIGHT) {
                       passar(v, ev->direction == GDK_SCROLL_RIGHT ? 1 : -1);
                       return TRUE;
                     }
                     if (ev->direction != GDK_SCROLL_SMOOTH || std::abs(ev->delta_x) <= std::abs(ev->delta_y))
                       return FALSE;
                     // A trackpad swipe is many small steps: one page per swipe.
                     if (ev->time - v->ultimaPassagem < 400) return TRUE;
                     v->rolagem += ev->delta_x;
                     if (std::abs(v->rolagem) >= 3) {
                       passar(v, v->rolagem > 0 ? 1 : -1);
                       v->rolagem = 0;
                       v->ultimaPassagem = ev->time;
                     }
                     return TRUE;
                   }),
                   v);
}

// Tab and Shift+Tab stay inside the viewer while it covers the window.
gboolean prenderOFoco(GtkWidget* w, GtkDirectionType direcao, gpointer) {
  gboolean ficou = GTK_WIDGET_GET_CLASS(w)->focus(w, direcao);
  if (!ficou && (direcao == GTK_DIR_TAB_FORWARD || direcao == GTK_DIR_TAB_BACKWARD)) {
    gtk_container_set_focus_child(GTK_CONTAINER(w), nullptr);
    ficou = GTK_WIDGET_GET_CLASS(w)->focus(w, direcao);
  }
  return ficou;
}

gboolean aoTeclar(GtkWidget*, GdkEventKey* ev, gpointer d) {
  auto* v = static_cast<TelaCheia*>(d);
  switch (ev->keyval) {
  case GDK_KEY_Escape:
    v->fechar();
    return TRUE;
  case GDK_KEY_Left:
  case GDK_KEY_KP_Left:
    passar(v, -1);
    return TRUE;
  case GDK_KEY_Right:
  case GDK_KEY_KP_Right:
    passar(v, 1);
    return TRUE;
  default:
    return FALSE;
  }
}

void montarBarra(TelaCheia* v) {
  v->barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(v->barra, "tela-cheia-barra");
  for (auto m : {&gtk_widget_set_margin_start, &gtk_widget_set_margin_end, &gtk_widget_set_margin_top})
    m(v->barra, 8);
  GtkWidget* fechar = gtk::botaoDeIcone("window-close-symbolic", "tela-cheia-fechar", t("Fechar"));
  v->botaoFechar = fechar;
  gtk_button_set_relief(GTK_BUTTON(fechar), GTK_RELIEF_NONE);
  std::weak_ptr<TelaCheia> fraco = v->weak_from_this();
  gtk::aoClicar(fechar, [fraco] {
    if (auto v = fraco.lock()) v->fechar();
  });
  gtk_box_pack_start(GTK_BOX(v->barra), fechar, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  v->titulo = gtk_label_new("");
  gtk_widget_set_name(v->titulo, "tela-cheia-titulo");
  gtk_label_set_ellipsize(GTK_LABEL(v->titulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(v->titulo), TRUE);
  gtk_label_set_xalign(GTK_LABEL(v->titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(v->titulo), "tela-cheia-titulo-do-cartao");
  gtk_box_pack_start(GTK_BOX(textos), v->titulo, FALSE, FALSE, 0);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  v->iconeDaOrigem = gtk_image_new();
  gtk_box_pack_start(GTK_BOX(linha), v->iconeDaOrigem, FALSE, FALSE, 0);
  v->origem = gtk_label_new("");
  gtk_widget_set_name(v->origem, "tela-cheia-origem");
  gtk_label_set_ellipsize(GTK_LABEL(v->origem), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(v->origem), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(v->origem), "tela-cheia-fraco");
  gtk_box_pack_start(GTK_BOX(linha), v->origem, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(textos), linha, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(v->barra), textos, TRUE, TRUE, 0);

  v->contador = gtk_label_new("");
  gtk_widget_set_name(v->contador, "tela-cheia-contador");
  gtk_widget_set_no_show_all(v->contador, TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(v->contador), "tela-cheia-fraco");
  gtk_box_pack_end(GTK_BOX(v->barra), v->contador, FALSE, FALSE, 0);
}

void montar(TelaCheia* v) {
  instalarCss();
  v->camada = gtk_revealer_new();
  gtk_widget_set_name(v->camada, "biblioteca-tela-cheia");
  gtk_revealer_set_transition_type(GTK_REVEALER(v->camada), GTK_REVEALER_TRANSITION_TYPE_CROSSFADE);
  gtk_revealer_set_transition_duration(GTK_REVEALER(v->camada), kFade);
  gtk_widget_set_halign(v->camada, GTK_ALIGN_FILL);
  gtk_widget_set_valign(v->camada, GTK_ALIGN_FILL);

  v->fundo = gtk_event_box_new();
  gtk_widget_set_name(v->fundo, "biblioteca-tela-cheia-fundo");
  atk_object_set_name(gtk_widget_get_accessible(v->fundo), t("Biblioteca"));
  gtk_container_add(GTK_CONTAINER(v->camada), v->fundo);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(v->fundo), coluna);

  montarBarra(v);
  gtk_box_pack_start(GTK_BOX(coluna), v->barra, FALSE, FALSE, 0);

  v->areaDoPager = gtk_event_box_new();
  gtk_widget_set_name(v->areaDoPager, "tela-cheia-paginas");
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(v->areaDoPager), FALSE);
  v->pilha = gtk_stack_new();
  gtk_stack_set_transition_duration(GTK_STACK(v->pilha), kDeslize);
  gtk_stack_set_homogeneous(GTK_STACK(v->pilha), FALSE);
  gtk_container_add(GTK_CONTAINER(v->areaDoPager), v->pilha);
  gtk_box_pack_start(GTK_BOX(coluna), v->areaDoPager, TRUE, TRUE, 0);
  conectarGestos(v);

  v->acoes = gtk_flow_box_new();
  gtk_widget_set_name(v->acoes, "tela-cheia-acoes");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(v->acoes), GTK_SELECTION_NONE);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(v->acoes), TRUE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(v->acoes), 4);
  gtk_widget_set_can_focus(v->acoes, FALSE);
  gtk_widget_set_halign(v->acoes, GTK_ALIGN_CENTER);
  for (auto m : {&gtk_widget_set_margin_start, &gtk_widget_set_margin_end, &gtk_widget_set_margin_bottom,
                 &gtk_widget_set_margin_top})
    m(v->acoes, 12);
  gtk_box_pack_start(GTK_BOX(coluna), v->acoes, FALSE, FALSE, 0);

  g_signal_connect(v->fundo, "key-press-event", G_CALLBACK(aoTeclar), v);
  g_signal_connect(v->fundo, "focus", G_CALLBACK(prenderOFoco), nullptr);
}

// Over the whole window: the root navigator's overlay when the opener is
// inside it, else the outermost overlay around the opener.
GtkWidget* sobreposicaoPara(GtkWidget* contexto) {
  GtkWidget* raiz = Navegador::raiz() ? Navegador::raiz()->sobreposicao() : nullptr;
  if (raiz && (!contexto || contexto == raiz || gtk_widget_is_ancestor(contexto, raiz))) return raiz;
  GtkWidget* sobre = nullptr;
  for (GtkWidget* w = contexto; w; w = gtk_widget_get_parent(w))
    if (GTK_IS_OVERLAY(w)) sobre = w;
  return sobre ? sobre : raiz;
}

} // namespace

GtkWidget* abrirTelaCheia(AppState& estado, GtkWidget* contexto, std::vector<ItemDaBiblioteca> itens, int indice,
                          OperacoesDaTelaCheia operacoes) {
  if (itens.empty()) return nullptr;
  GtkWidget* sobre = sobreposicaoPara(contexto);
  if (!sobre) return nullptr;
  auto v = std::make_shared<TelaCheia>(estado, std::move(operacoes));
  v->itens = std::move(itens);
  v->atual = std::clamp(indice, 0, static_cast<int>(v->itens.size()) - 1);
  v->escopo = _escopoDaBiblioteca(estado);
  if (GtkWidget* topo = gtk_widget_get_toplevel(sobre); GTK_IS_WINDOW(topo))
    if ((v->focoAnterior = gtk_window_get_focus(GTK_WINDOW(topo))))
      g_object_add_weak_pointer(G_OBJECT(v->focoAnterior), reinterpret_cast<gpointer*>(&v->focoAnterior));
  montar(v.get());
  std::weak_ptr<TelaCheia> fraco = v;
  v->ouvinte = nucleo(estado).adicionarOuvinte([fraco] {
    if (auto x = fraco.lock()) x->aoMudarConta();
  });
  // The layer owns the viewer; its end drops the listener.
  g_object_set_data_full(G_OBJECT(v->camada), "zerezi-tela-cheia", new std::shared_ptr<TelaCheia>(v), [](gpointer d) {
    auto* p = static_cast<std::shared_ptr<TelaCheia>*>(d);
    (*p)->aberta = false;
    (*p)->pararDeOuvir();
    delete p;
  });
  g_object_set_data_full(G_OBJECT(v->camada), "zerezi-tela-cheia-fraca", new std::weak_ptr<TelaCheia>(v),
                         [](gpointer d) { delete static_cast<std::weak_ptr<TelaCheia>*>(d); });

  // Gone with its window: nothing may reach its widgets from then on.
  g_signal_connect(v->camada, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     if (auto* fraco = fracoDe(w))
                       if (auto v = fraco->lock()) {
                         v->aberta = false;
                         v->pararDeOuvir();
                       }
                   }),
                   nullptr);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), v->camada);
  gtk_widget_show_all(v->camada);
  v->mostrar(v->atual);
  gtk_revealer_set_reveal_child(GTK_REVEALER(v->camada), TRUE);
  gtk_widget_grab_focus(v->botaoFechar);
  return v->camada;
}

bool telaCheiaAberta(GtkWidget* tela) {
  auto* fraco = tela ? fracoDe(tela) : nullptr;
  auto v = fraco ? fraco->lock() : nullptr;
  return v && v->aberta;
}

} // namespace zerezi::biblioteca_ui
