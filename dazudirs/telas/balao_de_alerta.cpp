#include "dazudirs/telas/balao_de_alerta.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "dazudirs/alertas.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/presenca.hpp"
#include "dazudirs/registros.hpp"
#include "dazudirs/telas/dazudir_page.hpp"
#include "dazudirs/telas/mascote.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/regiao_viva.hpp"

namespace zerezi {

namespace {

constexpr const char* kChaveDoBalaoDeAlerta = "zerezi-balao-de-alerta";
constexpr const char* kChaveDoMascoteComBalao = "zerezi-mascote-com-alerta";

struct MascoteComBalao {
  AppState* estado;
  GtkWidget* caixa;
  GtkWidget* mascote;
  GtkWidget* janela = nullptr;
  GtkWidget* balao = nullptr;
  unsigned tique = 0;
  // What the popup was last given, so an unchanged place costs nothing.
  int x = -1, y = -1, largura = -1;
};

std::string contaDoAppNoBalao(AppState& estado) {
  const auto& c = sincronizacaoDaConta(estado).conta;
  return c ? c->id : std::string();
}

struct EstadoDoBalaoDeAlerta {
  AppState* estado;
  std::string dazudirId;
  GtkWidget* caixa;
  GtkWidget* botao = nullptr;
  std::optional<AlertaDaDazudir> mostrado;
  bool abrindo = false;
  std::string frase;
  base::EscopoDeTarefas escopo;
};

// The alert the balloon should show now, if any.
std::optional<AlertaDaDazudir> alertaParaMostrar(EstadoDoBalaoDeAlerta* b) {
  const std::string conta = contaDoAppNoBalao(*b->estado);
  if (conta.empty()) return std::nullopt;
  auto& motor = DazudirsEstado::instance();
  if (motor.modoMascote == "desligado") return std::nullopt;
  if (!PresencaDasDazudirs::instance().ler(conta, b->dazudirId).baloesDeAlerta) return std::nullopt;
  const auto dazudir = motor.porId(b->dazudirId);
  if (!dazudir || dazudir->pausada()) return std::nullopt;
  return AlertasDaDazudir::instance().atual(conta, b->dazudirId);
}

base::Tarefa<void> tocarNoBalaoDeAlerta(EstadoDoBalaoDeAlerta* b, AlertaDaDazudir alerta) {
  try {
    auto abrir = abrirAlertaDaDazudir(*b->estado, b->caixa, alerta);
    if (co_await std::move(abrir)) AlertasDaDazudir::instance().dispensar(alerta);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[dazudir-alertas] abrir o alerta: %s", e.what());
  }
  // Still here: the scope dies with the balloon.
  b->abrindo = false;
  if (b->botao) gtk_widget_set_sensitive(b->botao, TRUE);
}

void construirBalaoDeAlerta(EstadoDoBalaoDeAlerta* b) {
  const auto alerta = alertaParaMostrar(b);
  const std::string frase = alerta ? textoDoBalaoDaDazudir(alerta->tipo, Idioma::atual()) : std::string();
  // The same alert and phrase: nothing to redo, nothing to read out again.
  if (alerta && b->mostrado && alerta->id() == b->mostrado->id() && frase == b->frase) return;
  gtk::esvaziar(b->caixa);
  b->botao = nullptr;
  b->mostrado = alerta;
  b->frase = frase;
  if (!alerta) {
    gtk_widget_hide(b->caixa);
    return;
  }
  GtkWidget* botao = gtk_button_new();
  gtk_widget_set_name(botao, ("dazudir-balao-" + b->dazudirId).c_str());
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  gtk_widget_set_tooltip_text(botao, alerta->texto.c_str());
  estilizar(botao, "* { border-radius: 14px; padding: 8px 12px; background-image: none; background-color: " +
                       corCssDaSuperficie(0, 0.22) + "; }");
  GtkWidget* rotulo = gtk_label_new(frase.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(rotulo), TRUE);
  gtk_label_set_justify(GTK_LABEL(rotulo), GTK_JUSTIFY_CENTER);
  // About 190 logical pixels at the body font.
  gtk_label_set_max_width_chars(GTK_LABEL(rotulo), 22);
  gtk_container_add(GTK_CONTAINER(botao), rotulo);
  AtkObject* a = gtk_widget_get_accessible(botao);
  atk_object_set_name(a, frase.c_str());
  atk_object_set_description(a, alerta->texto.c_str());
  gtk_widget_set_sensitive(botao, !b->abrindo);
  gtk::aoClicar(botao, [b] {
    if (b->abrindo || !b->mostrado) return;
    b->abrindo = true;
    if (b->botao) gtk_widget_set_sensitive(b->botao, FALSE);
    b->escopo.disparar(tocarNoBalaoDeAlerta(b, *b->mostrado), "abrir o alerta da Dazudir");
  });
  gtk_box_pack_start(GTK_BOX(b->caixa), botao, FALSE, FALSE, 0);
  b->botao = botao;
  gtk_widget_show_all(botao);
  gtk_widget_show(b->caixa);
}

} // namespace

namespace balao_de_alerta {

Lugar lugar(double larguraDaTela, double centroX) {
  const double largura = std::clamp(larguraDaTela, 0.0, 190.0);
  const double esquerda = std::clamp(centroX - largura / 2, 0.0, std::max(0.0, larguraDaTela - largura));
  return {esquerda, largura};
}

GtkWidget* janelaDoBalao(GtkWidget* mascoteComAlerta) {
  auto* c = static_cast<MascoteComBalao*>(g_object_get_data(G_OBJECT(mascoteComAlerta), kChaveDoMascoteComBalao));
  return c ? c->janela : nullptr;
}

std::string fraseMostrada(GtkWidget* balao) {
  auto* b = static_cast<EstadoDoBalaoDeAlerta*>(g_object_get_data(G_OBJECT(balao), kChaveDoBalaoDeAlerta));
  return b ? b->frase : std::string();
}

} // namespace balao_de_alerta

GtkWidget* BalaoDeAlertaDaDazudir(AppState& estado, const Dazudir& dazudir) {
  // A live region: a balloon that appears is read out once.
  GtkWidget* caixa = gtk::regiaoViva();
  gtk_widget_set_name(caixa, "dazudir-balao");
  gtk_widget_set_halign(caixa, GTK_ALIGN_CENTER);
  gtk_widget_set_no_show_all(caixa, TRUE);
  auto* b = new EstadoDoBalaoDeAlerta{.estado = &estado, .dazudirId = dazudir.id, .caixa = caixa};
  g_object_set_data_full(G_OBJECT(caixa), kChaveDoBalaoDeAlerta, b, [](gpointer p) { delete static_cast<EstadoDoBalaoDeAlerta*>(p); });
  auto reconstruir = [b] { construirBalaoDeAlerta(b); };
  dazudir_page::ouvir(caixa, AlertasDaDazudir::instance(), reconstruir);
  dazudir_page::ouvir(caixa, PresencaDasDazudirs::instance(), reconstruir);
  dazudir_page::ouvir(caixa, DazudirsEstado::instance(), reconstruir);
  construirBalaoDeAlerta(b);
  return caixa;
}

base::Tarefa<bool> abrirAlertaDaDazudir(AppState& estado, GtkWidget* contexto, AlertaDaDazudir alerta) {
  auto montado = std::make_shared<bool>(true);
  g_signal_connect_data(contexto, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                          *static_cast<std::shared_ptr<bool>*>(p)->get() = false;
                        }),
                        new std::shared_ptr<bool>(montado),
                        +[](gpointer p, GClosure*) { delete static_cast<std::shared_ptr<bool>*>(p); },
                        GConnectFlags(0));
  AppState* e = &estado;
  auto abrir = [e](std::string dazudirId) -> base::Tarefa<void> {
    auto t = dazudir_page::abrirDazudir(*e, std::move(dazudirId));
    co_await std::move(t);
  };
  auto t = entregarAlertaDaDazudirSemContexto(std::move(alerta), abrir, [montado] { return *montado; });
  co_return co_await std::move(t);
}

namespace {

// Places the popup under the mascot, or hides it while the mascot is not on screen.
void posicionarBalaoDoMascote(MascoteComBalao* c) {
  if (!c->janela) return;
  GtkWidget* topo = gtk_widget_get_toplevel(c->mascote);
  GtkAllocation caixa;
  gtk_widget_get_allocation(c->mascote, &caixa);
  const bool naTela = gtk_widget_is_toplevel(topo) && gtk_widget_get_mapped(c->mascote) && caixa.width > 1 &&
                      !balao_de_alerta::fraseMostrada(c->balao).empty();
  if (!naTela) {
    if (gtk_widget_get_visible(c->janela)) gtk_widget_hide(c->janela);
    return;
  }
  int x = 0, y = 0, ox = 0, oy = 0;
  gtk_widget_translate_coordinates(c->mascote, topo, 0, 0, &x, &y);
  gdk_window_get_origin(gtk_widget_get_window(topo), &ox, &oy);
  GdkMonitor* monitor =
      gdk_display_get_monitor_at_window(gtk_widget_get_display(topo), gtk_widget_get_window(topo));
  GdkRectangle tela{0, 0, 0, 0};
  if (monitor) gdk_monitor_get_geometry(monitor, &tela);
  const double centro = ox + x + caixa.width / 2.0 - tela.x;
  const auto l = balao_de_alerta::lugar(tela.width, centro);
  const int largura = static_cast<int>(l.largura);
  const int nx = tela.x + static_cast<int>(l.esquerda), ny = oy + y + caixa.height + 4;
  if (largura != c->largura) {
    gtk_widget_set_size_request(c->janela, largura, -1);
    gtk_window_resize(GTK_WINDOW(c->janela), largura, 1);
    c->largura = largura;
  }
  if (nx != c->x || ny != c->y) {
    gtk_window_move(GTK_WINDOW(c->janela), nx, ny);
    c->x = nx;
    c->y = ny;
  }
  if (!gtk_widget_get_visible(c->janela)) {
    gtk_window_set_transient_for(GTK_WINDOW(c->janela), GTK_WINDOW(topo));
    gtk_widget_show_all(c->janela);
  }
}

void olharParaOPonteiro(MascoteComBalao* c, double xRaiz, double yRaiz) {
  GtkWidget* topo = gtk_widget_get_toplevel(c->mascote);
  if (!gtk_widget_is_toplevel(topo) || !gtk_widget_get_window(topo)) return;
  int ox = 0, oy = 0;
  gdk_window_get_origin(gtk_widget_get_window(topo), &ox, &oy);
  OlharDaDazudir::observar(c->mascote, {xRaiz - ox, yRaiz - oy});
}

gboolean seguirOPonteiro(GtkWidget*, GdkEvent* e, gpointer p) {
  double x = 0, y = 0;
  if (gdk_event_get_root_coords(e, &x, &y)) olharParaOPonteiro(static_cast<MascoteComBalao*>(p), x, y);
  return FALSE;
}

gboolean criarJanelaDoBalao(GtkWidget*, cairo_t*, gpointer p) {
  auto* par = static_cast<std::pair<MascoteComBalao*, Dazudir>*>(p);
  MascoteComBalao* c = par->first;
  if (c->janela) return FALSE;
  c->janela = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_widget_set_name(c->janela, "dazudir-balao-janela");
  gtk_window_set_type_hint(GTK_WINDOW(c->janela), GDK_WINDOW_TYPE_HINT_TOOLTIP);
  // Hovering, pressing or moving over the balloon turns the mascot's eyes to it.
  GtkWidget* olhos = gtk_event_box_new();
  gtk_widget_add_events(olhos, GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK | GDK_BUTTON_PRESS_MASK);
  for (const char* sinal : {"motion-notify-event", "enter-notify-event", "button-press-event"})
    g_signal_connect(olhos, sinal, G_CALLBACK(seguirOPonteiro), c);
  c->balao = BalaoDeAlertaDaDazudir(*c->estado, par->second);
  gtk_container_add(GTK_CONTAINER(olhos), c->balao);
  gtk_container_add(GTK_CONTAINER(c->janela), olhos);
  // The mascot moves and the balloon's content changes without telling the popup.
  c->tique = g_timeout_add(
      100,
      +[](gpointer p) -> gboolean {
        posicionarBalaoDoMascote(static_cast<MascoteComBalao*>(p));
        return G_SOURCE_CONTINUE;
      },
      c);
  posicionarBalaoDoMascote(c);
  return FALSE;
}

} // namespace

GtkWidget* MascoteComAlertaDaDazudir(AppState& estado, const Dazudir& dazudir, double tamanho, bool interativo) {
  GtkWidget* caixa = gtk_event_box_new();
  gtk_widget_set_name(caixa, ("dazudir-mascote-com-alerta-" + dazudir.id).c_str());
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(caixa), FALSE);
  // Above its child, the box takes the clicks and lets them go on to the holder.
  gtk_event_box_set_above_child(GTK_EVENT_BOX(caixa), !interativo);
  GtkWidget* mascote = mascoteVivoDaDazudir(dazudir, tamanho);
  gtk_container_add(GTK_CONTAINER(caixa), mascote);

  auto* c = new MascoteComBalao{.estado = &estado, .caixa = caixa, .mascote = mascote};
  g_object_set_data(G_OBJECT(caixa), kChaveDoMascoteComBalao, c);
  g_signal_connect_data(caixa, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer p) {
                          auto* c = static_cast<MascoteComBalao*>(p);
                          if (c->tique) g_source_remove(c->tique);
                          c->tique = 0;
                          if (c->janela) gtk_widget_destroy(c->janela);
                          c->janela = nullptr;
                        }),
                        c, +[](gpointer p, GClosure*) { delete static_cast<MascoteComBalao*>(p); }, GConnectFlags(0));

  // The popup comes after the first frame; it follows the mascot from then on.
  g_signal_connect_data(mascote, "draw", G_CALLBACK(criarJanelaDoBalao), new std::pair<MascoteComBalao*, Dazudir>(c, dazudir),
                        +[](gpointer p, GClosure*) { delete static_cast<std::pair<MascoteComBalao*, Dazudir>*>(p); },
                        GConnectFlags(0));
  return caixa;
}

} // namespace zerezi
