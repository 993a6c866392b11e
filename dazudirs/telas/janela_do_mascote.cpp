#include "dazudirs/telas/janela_do_mascote.hpp"

#include <gtk/gtk.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "data/arquivo_atomico.hpp"
#include "dazudirs/alertas.hpp"
#include "dazudirs/humor.hpp"
#include "dazudirs/mascote_desktop.hpp"
#include "dazudirs/presenca.hpp"
#include "dazudirs/registros.hpp"
#include "dazudirs/telas/mascote.hpp"
#include "motor/canal.hpp"
#include "motor/entrada.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace janela_do_mascote {
std::function<void()>& aoMaeSumir() {
  static std::function<void()> f = [] {
    std::fflush(nullptr);
    _exit(0);
  };
  return f;
}
} // namespace janela_do_mascote

namespace janela_do_mascote_privado {

using Json = nlohmann::ordered_json;

constexpr int kAlturaDaArea = 200;
constexpr guint kTique = 400;
constexpr guint kSalvarPosicao = 250;
constexpr gint64 kIntervaloDoOlhar = 80 * 1000; // µs
constexpr double kMudancaMinima = 0.04;

TipoDeAlertaDaDazudir tipoPorNome(const std::string& nome) {
  if (nome == "recomendacao") return TipoDeAlertaDaDazudir::recomendacao;
  if (nome == "lembrete") return TipoDeAlertaDaDazudir::lembrete;
  return TipoDeAlertaDaDazudir::atencao;
}

double distancia(PontoDaDazudir a, PontoDaDazudir b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Janela {
  motor::Aplicativo* app = nullptr;
  std::shared_ptr<ArquivosDoMascote> arquivos;
  std::unique_ptr<motor::CanalDeMetodo> canal;
  Json estado;
  std::string estadoTexto;
  std::string ultimoLido;

  GtkWidget* raiz = nullptr;
  GtkWidget* corpo = nullptr;
  GtkWidget* nomeCaixa = nullptr;
  GtkWidget* nome = nullptr;
  GtkWidget* balao = nullptr;
  GtkWidget* balaoTexto = nullptr;
  std::string alertaId;

  std::string regiaoEnviada;
  guint regiaoAgendada = 0;

  std::optional<HumorDaDazudir> humorDoCarinho;
  guint timerDoCarinho = 0;
  guint toqueAdiado = 0;
  int carinhos = 0;

  bool maeSumiu = false;
  guint timerDoTique = 0;
  bool tiqueOcupado = false;
  guint timerDaPosicao = 0;
  gulong ouvinteDaJanela = 0;

  PontoDaDazudir olhar;
  bool rastreioGlobal = true;
  std::optional<std::pair<int, int>> ultimoCursor;
  gint64 ultimoOlharPorCima = -kIntervaloDoOlhar - 20 * 1000;

  bool pressionado = false;
  bool ignorarSoltura = false;
  double pressaoX = 0, pressaoY = 0;

  ~Janela() {
    for (guint* t : {&regiaoAgendada, &timerDoCarinho, &toqueAdiado, &timerDoTique, &timerDaPosicao})
      if (*t) g_source_remove(*t);
    if (ouvinteDaJanela && raiz) {
      if (GtkWidget* topo = gtk_widget_get_toplevel(raiz); topo && GTK_IS_WINDOW(topo))
        g_signal_handler_disconnect(topo, ouvinteDaJanela);
    }
  }

  GtkWindow* janela() const {
    GtkWidget* topo = gtk_widget_get_toplevel(raiz);
    return topo && GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr;
  }

  HumorDaDazudir humorDosDados() const {
    auto h = humorPorNome(base::campo::texto(estado, "humor"));
    return h ? *h : HumorDaDazudir::neutro;
  }
  bool reduzir() const { return base::campo::booleano(estado, "reduzirMovimento", false); }
  bool olharFixo() const { return reduzir() || !base::campo::booleano(estado, "seguirMouse", true); }
  // The alert's id and kind when its id is well formed.
  std::optional<std::pair<std::string, TipoDeAlertaDaDazudir>> alerta() const {
    const Json* a = base::campo::membro(estado, "alerta");
    if (!a || !a->is_object()) return std::nullopt;
    std::string id = base::campo::texto(*a, "id");
    if (!mascote_desktop::idDeAlertaValido(id)) return std::nullopt;
    return std::make_pair(id, tipoPorNome(base::campo::texto(*a, "tipo")));
  }

  // An event's point in window coordinates: events reach here from the
  // children's own windows too, each with its own origin.
  std::pair<double, double> naJanela(double xRaiz, double yRaiz) const {
    int ox = 0, oy = 0;
    if (GtkWindow* j = janela(); j && gtk_widget_get_window(GTK_WIDGET(j)))
      gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(j)), &ox, &oy);
    return {xRaiz - ox, yRaiz - oy};
  }

  // A point of the window on the shown balloon.
  bool noBalao(double x, double y) const {
    if (alertaId.empty() || !gtk_widget_get_mapped(balao)) return false;
    int bx = 0, by = 0;
    if (!gtk_widget_translate_coordinates(gtk_widget_get_toplevel(raiz), balao, int(x), int(y), &bx, &by)) return false;
    GtkAllocation a;
    gtk_widget_get_allocation(balao, &a);
    return bx >= 0 && by >= 0 && bx < a.width && by < a.height;
  }

  void pedir(std::string pedido) { base::disparar(arquivos->pedir(std::move(pedido)), "pedido do mascote"); }

  // Shows `estado`: look, mood, gaze, name and balloon.
  void aplicar() {
    const Json* aparencia = base::campo::membro(estado, "aparencia");
    mascote::definirAparencia(
        corpo, AparenciaDaDazudir::fromJson(aparencia && aparencia->is_object() ? *aparencia : Json::object()));
    mascote::definirHumor(corpo, humorDoCarinho ? *humorDoCarinho : humorDosDados());
    if (olharFixo()) olhar = {};
    mascote::definirOlhar(corpo, olhar);
    const std::string texto = base::campo::texto(estado, "nome");
    gtk_label_set_text(GTK_LABEL(nome), texto.c_str());
    gtk_widget_set_visible(nomeCaixa, TRUE);
    if (AtkObject* a = gtk_widget_get_accessible(raiz))
      atk_object_set_name(a, texto.empty() ? Idioma::texto("Mascote") : texto.c_str());
    if (auto a = alerta()) {
      alertaId = a->first;
      const std::string frase = textoDoBalaoDaDazudir(a->second, Idioma::atual());
      gtk_label_set_text(GTK_LABEL(balaoTexto), frase.c_str());
      if (AtkObject* ac = gtk_widget_get_accessible(balao)) atk_object_set_name(ac, frase.c_str());
      gtk_widget_show(balao);
    } else {
      alertaId.clear();
      gtk_widget_hide(balao);
    }
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", reduzir() ? FALSE : TRUE, nullptr);
    agendarRegiao();
  }

  void definirOlhar(PontoDaDazudir novo) {
    if (distancia(novo, olhar) <= kMudancaMinima) return;
    olhar = novo;
    mascote::definirOlhar(corpo, olhar);
  }

  // The widget's rectangle in window coordinates; none before it is laid out.
  std::optional<GdkRectangle> retangulo(GtkWidget* w) const {
    if (!w || !gtk_widget_get_mapped(w)) return std::nullopt;
    GtkWidget* topo = gtk_widget_get_toplevel(w);
    GtkAllocation a;
    gtk_widget_get_allocation(w, &a);
    if (a.width <= 1 || a.height <= 1) return std::nullopt;
    int x = 0, y = 0;
    if (!gtk_widget_translate_coordinates(w, topo, 0, 0, &x, &y)) return std::nullopt;
    return GdkRectangle{x, y, a.width, a.height};
  }

  RetanguloDaDazudir retanguloDoCorpo() const {
    auto r = retangulo(corpo);
    if (!r) return {};
    return {double(r->x), double(r->y), double(r->x + r->width), double(r->y + r->height)};
  }

  void agendarRegiao() {
    if (regiaoAgendada) return;
    // After the frame's layout, once.
    regiaoAgendada = g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer d) -> gboolean {
          auto* j = static_cast<Janela*>(d);
          j->regiaoAgendada = 0;
          j->enviarRegiao();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
  }

  void enviarRegiao() {
    std::vector<GtkWidget*> partes{corpo, nomeCaixa};
    if (!alertaId.empty()) partes.push_back(balao);
    motor::Lista rects;
    Json texto = Json::array();
    for (GtkWidget* w : partes) {
      auto r = retangulo(w);
      if (!r) return;
      rects.push_back(motor::Mapa{{"x", r->x}, {"y", r->y}, {"width", r->width}, {"height", r->height}});
      texto.push_back({{"x", r->x}, {"y", r->y}, {"width", r->width}, {"height", r->height}});
    }
    enviarRetangulos(std::move(rects), texto.dump());
  }

  void enviarRetangulos(motor::Lista rects, std::string texto) {
    if (texto == regiaoEnviada) return;
    std::weak_ptr<bool> vivo = vivo_;
    canal->invocar("regiaoEntrada", motor::Mapa{{"rects", std::move(rects)}}, [this, vivo, texto](motor::Resposta r) {
      if (vivo.expired()) return;
      if (r.ok())
        regiaoEnviada = texto;
      else if (r.tipo != motor::Resposta::Tipo::naoImplementado)
        g_warning("[dazudir-mascote] regiaoEntrada: %s: %s", r.codigo.c_str(), r.mensagem.c_str());
    });
  }

  void tique() {
    if (tiqueOcupado || maeSumiu) return;
    tiqueOcupado = true;
    if (!arquivos->maeViva()) {
      maeSumiu = true;
      tiqueOcupado = false;
      janela_do_mascote::aoMaeSumir()();
      return;
    }
    // Most ticks find the same bytes: those are not parsed again.
    std::string bruto;
    if (gchar* c = nullptr; g_file_get_contents(arquivos->caminho().c_str(), &c, nullptr, nullptr)) {
      bruto = c;
      g_free(c);
    }
    Json dados;
    if (bruto != ultimoLido) {
      ultimoLido = bruto;
      dados = Json::parse(bruto, nullptr, false);
    }
    if (dados.is_object()) {
      std::string texto = dados.dump();
      if (texto != estadoTexto) {
        estado = std::move(dados);
        estadoTexto = std::move(texto);
        Idioma::aplicar(base::campo::texto(estado, "idioma"));
        aplicar();
      }
    }
    if (rastreioGlobal && !olharFixo()) olharGlobal();
    tiqueOcupado = false;
  }

  // The pointer anywhere on the screen; nothing while it stands still.
  void olharGlobal() {
    GdkDisplay* exibicao = gtk_widget_get_display(raiz);
    GdkSeat* assento = exibicao ? gdk_display_get_default_seat(exibicao) : nullptr;
    GdkDevice* ponteiro = assento ? gdk_seat_get_pointer(assento) : nullptr;
    GtkWindow* j = janela();
    if (!ponteiro || !j) {
      rastreioGlobal = false;
      return;
    }
    int x = 0, y = 0;
    gdk_device_get_position(ponteiro, nullptr, &x, &y);
    if (ultimoCursor && ultimoCursor->first == x && ultimoCursor->second == y) return;
    ultimoCursor = std::make_pair(x, y);
    int jx = 0, jy = 0;
    gtk_window_get_position(j, &jx, &jy);
    definirOlhar(olharParaCursorDaDazudir({double(x - jx), double(y - jy)}, retanguloDoCorpo()));
  }

  void olharPorCima(double xRaiz, double yRaiz) {
    if (olharFixo()) return;
    const gint64 agora = g_get_monotonic_time();
    if (agora - ultimoOlharPorCima < kIntervaloDoOlhar) return;
    ultimoOlharPorCima = agora;
    const auto [x, y] = naJanela(xRaiz, yRaiz);
    definirOlhar(olharParaCursorDaDazudir({x, y}, retanguloDoCorpo()));
  }

  void carinho() {
    if (timerDoCarinho) g_source_remove(timerDoCarinho);
    static constexpr HumorDaDazudir kCarinhos[] = {HumorDaDazudir::timido, HumorDaDazudir::piscando,
                                                   HumorDaDazudir::rindo};
    humorDoCarinho = kCarinhos[carinhos % 3];
    ++carinhos;
    mascote::definirHumor(corpo, *humorDoCarinho);
    timerDoCarinho = g_timeout_add(
        3000,
        [](gpointer d) -> gboolean {
          auto* j = static_cast<Janela*>(d);
          j->timerDoCarinho = 0;
          j->humorDoCarinho.reset();
          mascote::definirHumor(j->corpo, j->humorDosDados());
          return G_SOURCE_REMOVE;
        },
        this);
  }

  void salvarPosicao() {
    GtkWindow* j = janela();
    if (!j) return;
    int x = 0, y = 0;
    gtk_window_get_position(j, &x, &y);
    Json p{{"x", x}, {"y", y}};
    base::disparar(ArquivoAtomico::gravarTexto(arquivos->posicao(), p.dump()), "posição do mascote");
  }

  void moveu() {
    if (timerDaPosicao) g_source_remove(timerDaPosicao);
    timerDaPosicao = g_timeout_add(
        kSalvarPosicao,
        [](gpointer d) -> gboolean {
          auto* j = static_cast<Janela*>(d);
          j->timerDaPosicao = 0;
          j->salvarPosicao();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  void menu(GdkEvent* evento) {
    GtkAllocation a;
    gtk_widget_get_allocation(raiz, &a);
    // The whole content takes clicks while the menu is up.
    enviarRetangulos(motor::Lista{motor::Mapa{{"x", 0}, {"y", 0}, {"width", a.width}, {"height", a.height}}},
                     Json::array({{{"x", 0}, {"y", 0}, {"width", a.width}, {"height", a.height}}}).dump());
    GtkWidget* m = gtk_menu_new();
    for (const auto& [rotulo, valor] :
         {std::pair<const char*, const char*>{"Abrir", "abrir"}, {"Esconder", "esconder"}, {"Fechar", "fechar"}}) {
      GtkWidget* item = gtk_menu_item_new_with_label(Idioma::texto(rotulo));
      gtk_widget_set_size_request(item, -1, 48);
      g_object_set_data_full(G_OBJECT(item), "pedido", g_strdup(valor), g_free);
      g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* i, gpointer d) {
                         static_cast<Janela*>(d)->pedir(
                             static_cast<const char*>(g_object_get_data(G_OBJECT(i), "pedido")));
                       }),
                       this);
      gtk_menu_shell_append(GTK_MENU_SHELL(m), item);
    }
    gtk_widget_show_all(m);
    gtk_menu_attach_to_widget(GTK_MENU(m), raiz, nullptr);
    g_signal_connect(m, "deactivate", G_CALLBACK(+[](GtkMenuShell* menu, gpointer d) {
                       auto* j = static_cast<Janela*>(d);
                       j->regiaoEnviada.clear();
                       j->agendarRegiao();
                       // After the chosen item's activate.
                       g_idle_add(
                           [](gpointer w) -> gboolean {
                             gtk_widget_destroy(GTK_WIDGET(w));
                             return G_SOURCE_REMOVE;
                           },
                           menu);
                     }),
                     this);
    gtk_menu_popup_at_pointer(GTK_MENU(m), evento);
  }

  std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};

gboolean aoPressionar(GtkWidget*, GdkEventButton* e, gpointer d) {
  auto* j = static_cast<Janela*>(d);
  if (e->button == GDK_BUTTON_SECONDARY && e->type == GDK_BUTTON_PRESS) {
    j->menu(reinterpret_cast<GdkEvent*>(e));
    return TRUE;
  }
  if (e->button != GDK_BUTTON_PRIMARY) return FALSE;
  if (e->type == GDK_2BUTTON_PRESS) {
    if (j->toqueAdiado) g_source_remove(j->toqueAdiado);
    j->toqueAdiado = 0;
    j->pressionado = false;
    j->ignorarSoltura = true;
    j->pedir("abrir");
    return TRUE;
  }
  if (e->type != GDK_BUTTON_PRESS) return TRUE;
  j->pressionado = true;
  j->pressaoX = e->x_root;
  j->pressaoY = e->y_root;
  return TRUE;
}

gboolean aoSoltar(GtkWidget*, GdkEventButton* e, gpointer d) {
  auto* j = static_cast<Janela*>(d);
  if (e->button != GDK_BUTTON_PRIMARY) return FALSE;
  const bool tocou = j->pressionado && !j->ignorarSoltura;
  j->pressionado = false;
  j->ignorarSoltura = false;
  if (!tocou) return TRUE;
  if (const auto [x, y] = j->naJanela(e->x_root, e->y_root); j->noBalao(x, y)) {
    j->pedir("alerta:" + j->alertaId);
    return TRUE;
  }
  // A second click within the double-click time opens the app instead.
  int espera = 400;
  g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &espera, nullptr);
  if (j->toqueAdiado) g_source_remove(j->toqueAdiado);
  j->toqueAdiado = g_timeout_add(
      guint(espera),
      [](gpointer dd) -> gboolean {
        auto* jj = static_cast<Janela*>(dd);
        jj->toqueAdiado = 0;
        jj->carinho();
        return G_SOURCE_REMOVE;
      },
      j);
  return TRUE;
}

gboolean aoMover(GtkWidget*, GdkEventMotion* e, gpointer d) {
  auto* j = static_cast<Janela*>(d);
  if (j->pressionado && (e->state & GDK_BUTTON1_MASK)) {
    int limiar = 8;
    g_object_get(gtk_settings_get_default(), "gtk-dnd-drag-threshold", &limiar, nullptr);
    if (std::hypot(e->x_root - j->pressaoX, e->y_root - j->pressaoY) >= limiar) {
      j->pressionado = false;
      if (GtkWindow* w = j->janela())
        gtk_window_begin_move_drag(w, GDK_BUTTON_PRIMARY, int(j->pressaoX), int(j->pressaoY), e->time);
      return TRUE;
    }
  }
  j->olharPorCima(e->x_root, e->y_root);
  return FALSE;
}

GtkWidget* caixaClara(GtkWidget* filho) {
  GtkWidget* caixa = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(caixa), filho);
  gtk_widget_set_margin_start(filho, 10);
  gtk_widget_set_margin_end(filho, 10);
  gtk_widget_set_margin_top(filho, 3);
  gtk_widget_set_margin_bottom(filho, 3);
  estiloLocal(caixa, "background-color: rgba(255,255,255,0.92); border-radius: 12px;");
  estiloLocal(filho, "color: #1f2333;");
  return caixa;
}

} // namespace janela_do_mascote_privado

void montarJanelaDoMascote(motor::Aplicativo& app, std::shared_ptr<ArquivosDoMascote> arquivos,
                           nlohmann::ordered_json dados) {
  namespace jp = janela_do_mascote_privado;
  using jp::Janela;
  using jp::Json;
  GtkWidget* vista = app.conteudo();
  if (!vista || !GTK_IS_BIN(vista)) throw std::runtime_error("the engine view is missing");
  if (GtkWidget* antigo = gtk_bin_get_child(GTK_BIN(vista))) gtk_container_remove(GTK_CONTAINER(vista), antigo);

  auto* j = new Janela();
  j->app = &app;
  j->arquivos = std::move(arquivos);
  j->canal = std::make_unique<motor::CanalDeMetodo>(app.mensageiro(), "zerezi/dazudir_janela");
  j->estado = dados.is_object() ? std::move(dados) : Json::object();
  j->estadoTexto = j->estado.dump();

  j->raiz = gtk_event_box_new();
  gtk_widget_set_name(j->raiz, "mascote_desktop");
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(j->raiz), FALSE);
  // Above its children, so a press on the mascot's own drawing still starts
  // a drag here; the balloon is found by where the click fell.
  gtk_event_box_set_above_child(GTK_EVENT_BOX(j->raiz), TRUE);
  gtk_widget_add_events(j->raiz, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
  gtk_widget_set_size_request(j->raiz, int(mascote_desktop::kLargura), int(mascote_desktop::kAltura));
  g_object_set_data_full(G_OBJECT(j->raiz), "zerezi-janela-do-mascote", j,
                         [](gpointer d) { delete static_cast<Janela*>(d); });

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_add(GTK_CONTAINER(j->raiz), coluna);

  GtkWidget* area = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_size_request(area, -1, jp::kAlturaDaArea);
  gtk_widget_set_valign(area, GTK_ALIGN_START);
  // The balloon sits right under it, whatever its content asks.
  gtk_widget_set_vexpand(area, FALSE);
  gtk_box_pack_start(GTK_BOX(coluna), area, FALSE, FALSE, 0);

  GtkWidget* centro = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_halign(centro, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(centro, GTK_ALIGN_CENTER);
  gtk_widget_set_vexpand(centro, TRUE);
  gtk_box_pack_start(GTK_BOX(area), centro, TRUE, TRUE, 0);

  const Json* aparencia = base::campo::membro(j->estado, "aparencia");
  j->corpo =
      mascoteDaDazudir(AparenciaDaDazudir::fromJson(aparencia && aparencia->is_object() ? *aparencia : Json::object()),
                       j->humorDosDados(), DirecaoDaDazudir::S, 128);
  gtk_widget_set_name(j->corpo, "mascote_desktop_corpo");
  gtk_widget_set_halign(j->corpo, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(centro), j->corpo, FALSE, FALSE, 0);

  j->nome = gtk_label_new("");
  gtk_label_set_ellipsize(GTK_LABEL(j->nome), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(j->nome), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(j->nome), 16);
  j->nomeCaixa = jp::caixaClara(j->nome);
  gtk_widget_set_halign(j->nomeCaixa, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(centro), j->nomeCaixa, FALSE, FALSE, 0);

  j->balaoTexto = gtk_label_new("");
  gtk_label_set_justify(GTK_LABEL(j->balaoTexto), GTK_JUSTIFY_CENTER);
  gtk_label_set_line_wrap(GTK_LABEL(j->balaoTexto), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(j->balaoTexto), 18);
  j->balao = jp::caixaClara(j->balaoTexto);
  estiloLocal(j->balaoTexto, "color: #1f2333; font-size: 12px;");
  gtk_widget_set_halign(j->balao, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_start(j->balao, 6);
  gtk_widget_set_margin_end(j->balao, 6);
  if (AtkObject* a = gtk_widget_get_accessible(j->balao)) atk_object_set_role(a, ATK_ROLE_PUSH_BUTTON);
  gtk_box_pack_start(GTK_BOX(coluna), j->balao, FALSE, FALSE, 0);

  g_signal_connect(j->raiz, "button-press-event", G_CALLBACK(jp::aoPressionar), j);
  g_signal_connect(j->raiz, "button-release-event", G_CALLBACK(jp::aoSoltar), j);
  g_signal_connect(j->raiz, "motion-notify-event", G_CALLBACK(jp::aoMover), j);
  g_signal_connect_swapped(j->raiz, "size-allocate", G_CALLBACK(+[](Janela* jj) { jj->agendarRegiao(); }), j);

  gtk_widget_show_all(j->raiz);
  gtk_container_add(GTK_CONTAINER(vista), j->raiz);
  j->aplicar();

  if (GtkWindow* w = j->janela()) {
    j->ouvinteDaJanela = g_signal_connect_swapped(w, "configure-event", G_CALLBACK(+[](Janela* jj) -> gboolean {
                                                    jj->moveu();
                                                    return FALSE;
                                                  }),
                                                  j);
  }
  j->timerDoTique = g_timeout_add(
      jp::kTique,
      [](gpointer d) -> gboolean {
        static_cast<Janela*>(d)->tique();
        return G_SOURCE_CONTINUE;
      },
      j);
}

} // namespace zerezi
