#include "dazudirs/telas/flutuante.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "app/estado/app_state.hpp"
#include "base/tarefa.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/humor.hpp"
#include "dazudirs/presenca.hpp"
#include "dazudirs/registros.hpp"
#include "dazudirs/telas/dazudir_page.hpp"
#include "dazudirs/telas/mascote.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace mascote_flutuante {

namespace {
constexpr double kCaixa = 96;
constexpr double kLarguraDoBalao = 190;
} // namespace

Posicao caixa(double largura, double altura, bool direita, Posicao deslocamento) {
  const double maxX = std::max(0.0, largura - kCaixa), maxY = std::max(0.0, altura - kCaixa);
  const double ancoraX = direita ? maxX : 0;
  return {std::clamp(ancoraX + deslocamento.x, 0.0, maxX), std::clamp(maxY + deslocamento.y, 0.0, maxY)};
}

Balao balao(double largura, Posicao c) {
  const double l = std::min(largura, kLarguraDoBalao);
  return {std::clamp(c.x - 94, 0.0, std::max(0.0, largura - kLarguraDoBalao)), l, c.y >= 64};
}

} // namespace mascote_flutuante

// Unity builds put several files in one unit: these names stay apart.
namespace sala_do_flutuante {
namespace {

using mascote_flutuante::Posicao;

constexpr guint kIntervaloDoPonteiro = 66; // ms
constexpr const char* kChave = "zerezi-mascote-flutuante";

struct Flutuante {
  AppState* estado = nullptr;
  GtkWidget* overlay = nullptr;
  std::function<std::optional<std::string>()> dazudirDaConversa;
  ConstrutorDoBalao construirBalao;
  OlharDaDazudir* olhar = nullptr;

  std::optional<PontoDaDazudir> maisNovo;
  guint timer = 0;
  std::string chave;
  Posicao deslocamento;

  // Shown companion and its widgets.
  std::string conta, dazudirId;
  bool fixada = true, direita = true;
  GtkWidget* caixa = nullptr; // GtkFixed, 96 x 96
  GtkWidget* toque = nullptr; // event box around the live mascot
  GtkWidget* vivo = nullptr;
  GtkWidget* pino = nullptr;
  GtkWidget* iconeDoPino = nullptr;
  GtkWidget* lugarDoBalao = nullptr;
  GtkWidget* balao = nullptr;

  bool arrastando = false, moveu = false;
  double ultimoX = 0, ultimoY = 0;

  GtkWidget* janela = nullptr;
  GtkEventController* ponteiro = nullptr;
  gulong saidaDaJanela = 0;

  base::Ouvivel::Id ouvinteDoMotor = 0, ouvinteDaPresenca = 0, ouvinteDoEstado = 0;
  base::EscopoDeTarefas tarefas;
};

Flutuante* de(GtkWidget* w) { return w ? static_cast<Flutuante*>(g_object_get_data(G_OBJECT(w), kChave)) : nullptr; }

bool semAnimacoes(GtkWidget* w) {
  gboolean animacoes = TRUE;
  g_object_get(gtk_widget_get_settings(w), "gtk-enable-animations", &animacoes, nullptr);
  return !animacoes;
}

void acompanhar(Flutuante* f, PontoDaDazudir ponto) {
  if (!DazudirsEstado::instance().seguirMouse || semAnimacoes(f->overlay)) return;
  f->maisNovo = ponto;
  if (f->timer) return;
  f->olhar->definirAlvo(ponto);
  f->timer = g_timeout_add(
      kIntervaloDoPonteiro,
      [](gpointer dado) -> gboolean {
        auto* f = static_cast<Flutuante*>(dado);
        f->timer = 0;
        if (f->maisNovo) f->olhar->definirAlvo(f->maisNovo);
        return G_SOURCE_REMOVE;
      },
      f);
}

void sair(Flutuante* f) {
  if (f->timer) g_source_remove(std::exchange(f->timer, 0));
  f->maisNovo.reset();
  f->olhar->definirAlvo(std::nullopt);
}

// The pointer in the window's coordinates, from any event of the window.
std::optional<PontoDaDazudir> pontoNaJanela(Flutuante* f) {
  GdkEvent* evento = gtk_get_current_event();
  if (!evento) return std::nullopt;
  double rx = 0, ry = 0;
  const bool tem = gdk_event_get_root_coords(evento, &rx, &ry);
  gdk_event_free(evento);
  GdkWindow* janela = f->janela ? gtk_widget_get_window(f->janela) : nullptr;
  if (!tem || !janela) return std::nullopt;
  int ox = 0, oy = 0;
  gdk_window_get_origin(janela, &ox, &oy);
  return PontoDaDazudir{rx - ox, ry - oy};
}

void soltarJanela(Flutuante* f) {
  if (f->ponteiro) g_object_unref(std::exchange(f->ponteiro, nullptr));
  if (f->janela && f->saidaDaJanela) g_signal_handler_disconnect(f->janela, f->saidaDaJanela);
  f->saidaDaJanela = 0;
  if (f->janela) g_object_remove_weak_pointer(G_OBJECT(f->janela), reinterpret_cast<gpointer*>(&f->janela));
  f->janela = nullptr;
}

void ouvirJanela(Flutuante* f) {
  GtkWidget* topo = gtk_widget_get_toplevel(f->overlay);
  if (!GTK_IS_WINDOW(topo)) topo = nullptr;
  if (topo == f->janela) return;
  soltarJanela(f);
  if (!topo) return;
  f->janela = topo;
  g_object_add_weak_pointer(G_OBJECT(topo), reinterpret_cast<gpointer*>(&f->janela));
  gtk_widget_add_events(topo, GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK);
  // Seen before any widget of the window can keep the event for itself.
  f->ponteiro = gtk_event_controller_motion_new(topo);
  gtk_event_controller_set_propagation_phase(f->ponteiro, GTK_PHASE_CAPTURE);
  g_signal_connect(f->ponteiro, "motion", G_CALLBACK(+[](GtkEventControllerMotion*, double, double, gpointer dado) {
                     auto* f = static_cast<Flutuante*>(dado);
                     if (auto p = pontoNaJanela(f)) acompanhar(f, *p);
                   }),
                   f);
  f->saidaDaJanela = g_signal_connect(
      topo, "leave-notify-event", G_CALLBACK(+[](GtkWidget* janela, GdkEventCrossing* ev, gpointer dado) -> gboolean {
        // Crossings into the window's own children are not a leave.
        if (ev->window == gtk_widget_get_window(janela) && ev->detail != GDK_NOTIFY_INFERIOR)
          sair(static_cast<Flutuante*>(dado));
        return FALSE;
      }),
      f);
}

void abrirPagina(Flutuante* f) {
  if (f->dazudirId.empty()) return;
  // Not tied to this view: the opening may rebuild the page around it.
  base::disparar(dazudir_page::abrirDazudir(*f->estado, f->dazudirId), "abrir a Dazudir");
}

void carinho(Flutuante* f) {
  if (auto d = DazudirsEstado::instance().porId(f->dazudirId)) VigiaDoHumor::compartilhado(*d).carinho();
}

void atualizarPino(Flutuante* f) {
  gtk_widget_set_tooltip_text(f->pino, f->fixada ? t("Desafixar mascote") : t("Fixar mascote"));
  atk_object_set_name(gtk_widget_get_accessible(f->pino), f->fixada ? t("Desafixar mascote") : t("Fixar mascote"));
  // Pinned: the full pin; free to move: the same pin, faded.
  gtk_widget_set_opacity(f->iconeDoPino, f->fixada ? 1.0 : 0.45);
}

void construirCaixa(Flutuante* f) {
  f->caixa = gtk_fixed_new();
  gtk_widget_set_name(f->caixa, "mascote-flutuante");
  gtk_widget_set_size_request(f->caixa, 96, 96);
  gtk_widget_set_no_show_all(f->caixa, TRUE);

  f->toque = gtk_event_box_new();
  gtk_widget_set_name(f->toque, "mascote-flutuante-toque");
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(f->toque), FALSE);
  // Presses, drags and double presses are the box's; keys still reach the mascot.
  gtk_event_box_set_above_child(GTK_EVENT_BOX(f->toque), TRUE);
  gtk_widget_set_size_request(f->toque, 60, 60);
  gtk_widget_add_events(f->toque, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON1_MOTION_MASK);
  g_signal_connect(f->toque, "button-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventButton* ev, gpointer dado) -> gboolean {
                     auto* f = static_cast<Flutuante*>(dado);
                     if (ev->button != 1) return FALSE;
                     if (ev->type == GDK_2BUTTON_PRESS) {
                       f->arrastando = false;
                       abrirPagina(f);
                       return TRUE;
                     }
                     if (ev->type != GDK_BUTTON_PRESS) return TRUE;
                     f->arrastando = true;
                     f->moveu = false;
                     f->ultimoX = ev->x_root;
                     f->ultimoY = ev->y_root;
                     return TRUE;
                   }),
                   f);
  g_signal_connect(f->toque, "motion-notify-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventMotion* ev, gpointer dado) -> gboolean {
                     auto* f = static_cast<Flutuante*>(dado);
                     if (!f->arrastando || f->fixada) return FALSE;
                     const double dx = ev->x_root - f->ultimoX;
                     const double dy = ev->y_root - f->ultimoY;
                     f->ultimoX = ev->x_root;
                     f->ultimoY = ev->y_root;
                     if (dx == 0 && dy == 0) return TRUE;
                     f->moveu = true;
                     mascote_flutuante::arrastar(f->overlay, dx, dy);
                     return TRUE;
                   }),
                   f);
  g_signal_connect(f->toque, "button-release-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventButton* ev, gpointer dado) -> gboolean {
                     auto* f = static_cast<Flutuante*>(dado);
                     if (ev->button != 1 || !f->arrastando) return FALSE;
                     f->arrastando = false;
                     if (!f->moveu) carinho(f);
                     return TRUE;
                   }),
                   f);
  gtk_fixed_put(GTK_FIXED(f->caixa), f->toque, 18, 18);
  gtk_widget_show(f->toque);

  f->pino = gtk_button_new();
  gtk_widget_set_name(f->pino, "mascote-flutuante-pino");
  gtk_button_set_relief(GTK_BUTTON(f->pino), GTK_RELIEF_NONE);
  gtk_widget_set_focus_on_click(f->pino, FALSE);
  f->iconeDoPino = gtk_image_new_from_icon_name("view-pin-symbolic", GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(f->iconeDoPino), 16);
  gtk_container_add(GTK_CONTAINER(f->pino), f->iconeDoPino);
  g_signal_connect(f->pino, "clicked", G_CALLBACK(+[](GtkButton*, gpointer dado) {
                     auto* f = static_cast<Flutuante*>(dado);
                     auto& presenca = PresencaDasDazudirs::instance();
                     auto atual = presenca.ler(f->conta, f->dazudirId);
                     f->tarefas.disparar(
                         presenca.definir(f->conta, f->dazudirId, atual.copyWith({.fixada = !atual.fixada})),
                         "fixar o mascote");
                   }),
                   f);
  gtk_widget_show_all(f->pino);
  atualizarPino(f); // named before any companion shows
  GtkRequisition pedido;
  gtk_widget_get_preferred_size(f->pino, nullptr, &pedido);
  gtk_fixed_put(GTK_FIXED(f->caixa), f->pino, std::max(0, 96 - pedido.width), 0);

  f->lugarDoBalao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(f->lugarDoBalao, "balao-do-mascote-flutuante");
  gtk_widget_set_no_show_all(f->lugarDoBalao, TRUE);
}

// The companion that floats: the open conversation's, else the chosen one,
// else the first whose presence is not its conversation.
std::optional<Dazudir> escolher(Flutuante* f, const std::string& conta) {
  const auto& motor = DazudirsEstado::instance();
  auto& presenca = PresencaDasDazudirs::instance();
  auto fora = [&](const Dazudir& d) { return presenca.ler(conta, d.id).modo != ModoDePresenca::conversa; };
  if (auto id = f->dazudirDaConversa ? f->dazudirDaConversa() : std::nullopt)
    if (auto d = motor.porId(*id); d && fora(*d)) return d;
  std::optional<Dazudir> primeira;
  const auto escolhida = motor.escolhida();
  for (const auto& d : motor.dazudirs) {
    if (!fora(d)) continue;
    if (escolhida && escolhida->id == d.id) return d;
    if (!primeira) primeira = d;
  }
  return primeira;
}

void carregarPresencas(Flutuante* f) {
  const auto& motor = DazudirsEstado::instance();
  const std::string conta = motor.contaDoApp();
  for (const auto& d : motor.dazudirs)
    f->tarefas.disparar(PresencaDasDazudirs::instance().carregar(conta, d.id), "presença da Dazudir");
}

void mudou(Flutuante* f) {
  const auto& motor = DazudirsEstado::instance();
  const std::string conta = motor.contaDoApp();
  std::optional<Dazudir> d;
  if (!conta.empty() && motor.modoMascote != "desligado") d = escolher(f, conta);

  const std::string chave = d ? conta + ":" + d->id : std::string();
  if (chave != f->chave) {
    f->chave = chave;
    f->deslocamento = {};
  }
  if (!d) {
    f->dazudirId.clear();
    gtk_widget_hide(f->caixa);
    gtk_widget_hide(f->lugarDoBalao);
    if (f->vivo) gtk_widget_destroy(std::exchange(f->vivo, nullptr));
    if (f->balao) gtk_widget_destroy(std::exchange(f->balao, nullptr));
    return;
  }
  const auto config = PresencaDasDazudirs::instance().ler(conta, d->id);
  f->fixada = config.fixada;
  f->direita = config.direita;
  if (d->id != f->dazudirId || conta != f->conta) {
    f->conta = conta;
    f->dazudirId = d->id;
    if (f->vivo) gtk_widget_destroy(f->vivo);
    f->vivo = mascoteVivoDaDazudir(*d, 60);
    gtk_container_add(GTK_CONTAINER(f->toque), f->vivo);
    gtk_widget_show(f->vivo);
    if (f->balao) gtk_widget_destroy(std::exchange(f->balao, nullptr));
    if (f->construirBalao) f->balao = f->construirBalao(*d);
    if (f->balao) {
      gtk_container_add(GTK_CONTAINER(f->lugarDoBalao), f->balao);
      gtk_widget_show(f->balao);
    }
  }
  AtkObject* acessivel = gtk_widget_get_accessible(f->toque);
  atk_object_set_name(acessivel, d->nome.c_str());
  atk_object_set_description(acessivel, t("Toque para fazer carinho. Toque duas vezes para abrir a conversa."));
  atualizarPino(f);
  gtk_widget_show(f->caixa);
  if (f->balao)
    gtk_widget_show(f->lugarDoBalao);
  else
    gtk_widget_hide(f->lugarDoBalao);
  gtk_widget_queue_resize(f->overlay);
}

gboolean posicionar(GtkOverlay* overlay, GtkWidget* filho, GdkRectangle* r, gpointer dado) {
  auto* f = static_cast<Flutuante*>(dado);
  const double W = gtk_widget_get_allocated_width(GTK_WIDGET(overlay));
  const double H = gtk_widget_get_allocated_height(GTK_WIDGET(overlay));
  const Posicao c = mascote_flutuante::caixa(W, H, f->direita, f->deslocamento);
  if (filho == f->caixa) {
    *r = {static_cast<int>(c.x), static_cast<int>(c.y), 96, 96};
    return TRUE;
  }
  if (filho == f->lugarDoBalao) {
    const auto b = mascote_flutuante::balao(W, c);
    int minimo = 0, natural = 0;
    gtk_widget_get_preferred_height_for_width(filho, static_cast<int>(b.largura), &minimo, &natural);
    const int topo = b.acima ? static_cast<int>(c.y) - 4 - natural : static_cast<int>(c.y) + 100;
    *r = {static_cast<int>(b.esquerda), topo, static_cast<int>(b.largura), natural};
    return TRUE;
  }
  return FALSE;
}

void soltar(gpointer dado) {
  auto* f = static_cast<Flutuante*>(dado);
  if (f->timer) g_source_remove(f->timer);
  soltarJanela(f);
  DazudirsEstado::instance().removerOuvinte(f->ouvinteDoMotor);
  PresencaDasDazudirs::instance().removerOuvinte(f->ouvinteDaPresenca);
  static_cast<base::Ouvivel&>(*f->estado).removerOuvinte(f->ouvinteDoEstado);
  delete f;
}

} // namespace
} // namespace sala_do_flutuante
using namespace sala_do_flutuante;

GtkWidget* MascoteFlutuante(AppState& estado, GtkWidget* filho,
                            std::function<std::optional<std::string>()> dazudirDaConversa, ConstrutorDoBalao balao) {
  auto* f = new Flutuante();
  f->estado = &estado;
  f->dazudirDaConversa = std::move(dazudirDaConversa);
  f->construirBalao = std::move(balao);
  f->overlay = gtk_overlay_new();
  gtk_widget_set_name(f->overlay, "mascote-flutuante-area");
  g_object_set_data_full(G_OBJECT(f->overlay), kChave, f, soltar);
  gtk_container_add(GTK_CONTAINER(f->overlay), filho);
  f->olhar = &OlharDaDazudir::colocar(f->overlay, [f](PontoDaDazudir p) { acompanhar(f, p); });

  construirCaixa(f);
  gtk_overlay_add_overlay(GTK_OVERLAY(f->overlay), f->lugarDoBalao);
  gtk_overlay_add_overlay(GTK_OVERLAY(f->overlay), f->caixa);
  g_signal_connect(f->overlay, "get-child-position", G_CALLBACK(sala_do_flutuante::posicionar), f);
  g_signal_connect(
      f->overlay, "hierarchy-changed",
      G_CALLBACK(+[](GtkWidget*, GtkWidget*, gpointer dado) { ouvirJanela(static_cast<Flutuante*>(dado)); }), f);

  auto aoMudar = [f] {
    carregarPresencas(f);
    mudou(f);
  };
  f->ouvinteDoMotor = DazudirsEstado::instance().adicionarOuvinte(aoMudar);
  f->ouvinteDaPresenca = PresencaDasDazudirs::instance().adicionarOuvinte([f] { mudou(f); });
  f->ouvinteDoEstado = static_cast<base::Ouvivel&>(estado).adicionarOuvinte([f] { mudou(f); });
  aoMudar();
  ouvirJanela(f);
  return f->overlay;
}

namespace mascote_flutuante {

std::string dazudirMostrada(GtkWidget* w) {
  Flutuante* f = de(w);
  return f && gtk_widget_get_visible(f->caixa) ? f->dazudirId : std::string();
}

std::optional<Posicao> posicaoDaCaixa(GtkWidget* w) {
  Flutuante* f = de(w);
  if (!f || !gtk_widget_get_visible(f->caixa)) return std::nullopt;
  return caixa(gtk_widget_get_allocated_width(f->overlay), gtk_widget_get_allocated_height(f->overlay), f->direita,
               f->deslocamento);
}

void arrastar(GtkWidget* w, double dx, double dy) {
  Flutuante* f = de(w);
  if (!f || f->fixada) return;
  const double W = gtk_widget_get_allocated_width(f->overlay), H = gtk_widget_get_allocated_height(f->overlay);
  const double maxX = std::max(0.0, W - 96), maxY = std::max(0.0, H - 96);
  const double ancoraX = f->direita ? maxX : 0;
  const Posicao nova{std::clamp(ancoraX + f->deslocamento.x + dx, 0.0, maxX),
                     std::clamp(maxY + f->deslocamento.y + dy, 0.0, maxY)};
  f->deslocamento = {nova.x - ancoraX, nova.y - maxY};
  gtk_widget_queue_resize(f->overlay);
}

} // namespace mascote_flutuante

} // namespace zerezi
