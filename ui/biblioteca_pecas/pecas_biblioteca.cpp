// The library's tiles, rows, badges, chips, storage pill, empty state and
// view toggle.
#include "ui/biblioteca_pecas/pecas_biblioteca.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "textos/idioma.hpp"
#include "ui/biblioteca_pecas/pecas_privado.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi::biblioteca_ui {

namespace detalhe {

void instalarEstilos() {
  static bool instalado = false;
  if (instalado) return;
  std::string tipos;
  for (auto t : {TipoDoArquivo::imagem, TipoDoArquivo::video, TipoDoArquivo::documento, TipoDoArquivo::codigo,
                 TipoDoArquivo::modelo3d, TipoDoArquivo::audio, TipoDoArquivo::outro})
    tipos += ".zb-tipo-" + std::string(biblioteca::nomeDoTipo(t)) + " { color: " + cssDaCor(_corDoTipo(t)) + "; }\n";
  instalado = gtk::instalarCss((tipos + R"(
button.zb-peca, button.zb-peca:hover, button.zb-peca:active, button.zb-peca:checked {
  padding: 0; margin: 0; border: none; background: none; box-shadow: none; min-height: 0; min-width: 0;
}
button.zb-miniatura { border-radius: 8px; }
.zb-linha { border-radius: 10px; min-height: 56px; }
.zb-linha.zb-selecionada { background-color: alpha(@theme_selected_bg_color, 0.18); }
.zb-selinho { background-color: rgba(0, 0, 0, 0.55); border-radius: 8px; padding: 2px 5px; }
.zb-selinho image, .zb-selinho label { color: white; }
.zb-selinho label { font-weight: bold; font-size: 10px; }
.zb-icone-branco { color: rgba(255, 255, 255, 0.92); -gtk-icon-shadow: 0 1px 3px rgba(0, 0, 0, 0.55); }
.zb-marca-vazia { color: white; -gtk-icon-shadow: 0 1px 3px rgba(0, 0, 0, 0.6); }
.zb-marca-cheia { color: @theme_selected_bg_color; -gtk-icon-shadow: 0 1px 3px rgba(0, 0, 0, 0.35); }
.zb-duracao { background-color: rgba(0, 0, 0, 0.6); color: white; border-radius: 6px; padding: 1px 5px; font-size: 10px; }
.zb-nome-da-capa { font-size: 11px; }
.zb-suave { color: @insensitive_fg_color; }
.zb-meta { font-size: 11px; }
.zb-erro { color: @error_color; }
button.zb-pastilha { border-radius: 999px; border: 1px solid alpha(@theme_fg_color, 0.16); padding: 3px 10px;
  background: none; box-shadow: none; min-height: 0; }
button.zb-pastilha label { font-size: 12.5px; font-weight: 500; }
button.zb-pastilha:not(.zb-ativa) label, button.zb-pastilha:not(.zb-ativa) image { color: @insensitive_fg_color; }
button.zb-pastilha.zb-ativa label { font-weight: bold; }
.zb-armazenamento { border-radius: 999px; padding: 2px 8px; background-color: alpha(@theme_fg_color, 0.06); font-size: 11px; }
.zb-armazenamento progressbar { min-width: 28px; }
.zb-armazenamento progressbar trough, .zb-armazenamento progressbar progress { min-width: 0; min-height: 4px; }
.zb-armazenamento.zb-cheio progressbar progress { background-color: @error_color; border-color: @error_color; }
.zb-armazenamento.zb-cheio image { color: @error_color; }
.zb-estado-titulo { font-weight: bold; }
.zb-estado-texto { font-size: 12px; }
)").c_str());
}

std::string cssDaCor(const CorDaPeca& cor, double opacidade) {
  // to_chars: the style sheet reads a full stop whatever the locale.
  char a[32];
  const double o = std::clamp(opacidade * cor.a, 0.0, 1.0);
  *std::to_chars(a, a + sizeof a - 1, o, std::chars_format::fixed, 3).ptr = 0;
  if (!cor.doTema.empty()) return o >= 1 ? "@" + cor.doTema : "alpha(@" + cor.doTema + ", " + a + ")";
  return "rgba(" + std::to_string(int(cor.r * 255 + .5)) + ", " + std::to_string(int(cor.g * 255 + .5)) + ", " +
         std::to_string(int(cor.b * 255 + .5)) + ", " + a + ")";
}

} // namespace detalhe

namespace {

void classe(GtkWidget* w, const char* nome) { gtk_style_context_add_class(gtk_widget_get_style_context(w), nome); }

GtkWidget* icone(const std::string& nome, int tamanho) {
  GtkWidget* i = gtk_image_new_from_icon_name(nome.c_str(), GTK_ICON_SIZE_BUTTON);
  gtk_image_set_pixel_size(GTK_IMAGE(i), tamanho);
  return i;
}

void nomeAcessivel(GtkWidget* w, const std::string& nome) {
  atk_object_set_name(gtk_widget_get_accessible(w), nome.c_str());
}

// What a tile or a row does with a press: the same rules for both.
struct ToquesNaPeca {
  ToquesDoItem toques;
  bool selecionando = false;
  bool selecionado = false;
  bool restaurando = false;
  bool longoFeito = false; // a long press fired: its release is no tap
};

void abrirMenu(ToquesNaPeca& e, largura::Ponto p) {
  if (e.selecionando || !e.toques.aoMenu) return;
  auto f = e.toques.aoMenu; // the menu may outlive the piece
  f(int(p.x), int(p.y));
}

// The toggle shows the page's selection, never its own.
void aoClicarNaPeca(GtkToggleButton* b, gpointer d) {
  auto& e = *static_cast<std::shared_ptr<ToquesNaPeca>*>(d);
  if (e->restaurando) return;
  e->restaurando = true;
  gtk_toggle_button_set_active(b, e->selecionado);
  e->restaurando = false;
  if (e->longoFeito) {
    e->longoFeito = false;
    return;
  }
  if (e->toques.aoTocar) {
    auto f = e->toques.aoTocar;
    f();
  }
}

template <typename G>
G* gestoDaPeca(GtkWidget* w, G* g, const char* nome) {
  g_object_set_data_full(G_OBJECT(w), nome, g, g_object_unref);
  return g;
}

largura::Ponto noTopo(GtkWidget* w, double x, double y) {
  int tx = int(x), ty = int(y);
  GtkWidget* topo = gtk_widget_get_toplevel(w);
  if (topo && topo != w) gtk_widget_translate_coordinates(w, topo, int(x), int(y), &tx, &ty);
  return {double(tx), double(ty)};
}

// The toggle button that stands for the piece, its presses and gestures,
// wrapped for the keyboard's menu keys. Answers the wrapper.
GtkWidget* ligarToques(GtkWidget* botao, GtkWidget* conteudo, std::shared_ptr<ToquesNaPeca> e) {
  auto* guardado = new std::shared_ptr<ToquesNaPeca>(e);
  g_object_set_data_full(G_OBJECT(botao), "zerezi-toques-da-peca", guardado,
                         [](gpointer d) { delete static_cast<std::shared_ptr<ToquesNaPeca>*>(d); });
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(botao), e->selecionado);
  g_signal_connect(botao, "toggled", G_CALLBACK(aoClicarNaPeca), guardado);

  auto* inicio = gestoDaPeca(botao, gtk_gesture_multi_press_new(botao), "zerezi-peca-inicio");
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(inicio), GTK_PHASE_CAPTURE);
  g_signal_connect(inicio, "pressed", G_CALLBACK(+[](GtkGestureMultiPress*, gint, gdouble, gdouble, gpointer d) {
                     (*static_cast<std::shared_ptr<ToquesNaPeca>*>(d))->longoFeito = false;
                   }),
                   guardado);

  auto* direito = gestoDaPeca(botao, gtk_gesture_multi_press_new(botao), "zerezi-peca-direito");
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(direito), GDK_BUTTON_SECONDARY);
  g_signal_connect(direito, "pressed", G_CALLBACK(+[](GtkGestureMultiPress* g, gint, gdouble x, gdouble y, gpointer d) {
                     GtkWidget* w = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(g));
                     gtk_widget_grab_focus(w);
                     abrirMenu(**static_cast<std::shared_ptr<ToquesNaPeca>*>(d), noTopo(w, x, y));
                   }),
                   guardado);

  // While selecting a long press is no gesture at all: its release taps.
  if (!e->selecionando) {
    auto* longo = gestoDaPeca(botao, gtk_gesture_long_press_new(botao), "zerezi-peca-longo");
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(longo), GTK_PHASE_CAPTURE);
    g_signal_connect(longo, "pressed", G_CALLBACK(+[](GtkGestureLongPress*, gdouble, gdouble, gpointer d) {
                       auto& e = *static_cast<std::shared_ptr<ToquesNaPeca>*>(d);
                       if (e->selecionando || !e->toques.aoPressionarLongo) return;
                       e->longoFeito = true;
                       auto f = e->toques.aoPressionarLongo;
                       f();
                     }),
                     guardado);
  }

  gtk_container_add(GTK_CONTAINER(botao), conteudo);
  // The button holds the focus; the wrapper only hears the keys it lets by.
  GtkWidget* envolto = largura::ComMenuDeContexto::criar([e](largura::Ponto p) { abrirMenu(*e, p); }, botao, false);
  gtk_widget_set_can_focus(envolto, FALSE);
  return envolto;
}

GtkWidget* botaoDaPeca(const char* classeExtra) {
  GtkWidget* b = gtk_toggle_button_new();
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  classe(b, "zb-peca");
  if (classeExtra) classe(b, classeExtra);
  return b;
}

// The selection mark: a check in the primary colour, else an empty ring.
GtkWidget* marcaDeSelecao(const ItemDaBiblioteca& item, bool selecionado, int tamanho) {
  GtkWidget* m = icone(selecionado ? "emblem-ok-symbolic" : "radio-symbolic", tamanho);
  classe(m, selecionado ? "zb-marca-cheia" : "zb-marca-vazia");
  gtk_widget_set_name(m, ("selecionar-imagem-" + item.id).c_str());
  return m;
}

std::string rotuloAcessivel(const ItemDaBiblioteca& item) {
  return _tituloDoItem(item) + " · " + _rotuloDaOrigem(item.origem).rotulo;
}

// The inset of a selected tile's cover, animated from where the last tile of
// the same entry stood: the page builds a new tile on every change.
constexpr double kRecuo = 6;
constexpr gint64 kDuracaoDoRecuoUs = 120'000;

std::unordered_map<std::string, bool>& ultimaSelecao() {
  static std::unordered_map<std::string, bool> m;
  return m;
}

struct RecuoDaCapa {
  GtkWidget* capa = nullptr;
  double de = 0, para = 0;
  gint64 inicio = 0;
};

void aplicarRecuo(GtkWidget* capa, double recuo) {
  const int r = int(std::lround(recuo));
  gtk_widget_set_margin_start(capa, r);
  gtk_widget_set_margin_end(capa, r);
  gtk_widget_set_margin_top(capa, r);
  gtk_widget_set_margin_bottom(capa, r);
}

void animarRecuo(GtkWidget* capa, double de, double para) {
  aplicarRecuo(capa, de);
  if (de == para) return;
  auto* r = new RecuoDaCapa{capa, de, para, 0};
  gtk_widget_add_tick_callback(
      capa,
      +[](GtkWidget* w, GdkFrameClock* relogio, gpointer d) -> gboolean {
        auto* r = static_cast<RecuoDaCapa*>(d);
        const gint64 agora = gdk_frame_clock_get_frame_time(relogio);
        if (!r->inicio) r->inicio = agora;
        const double f = std::clamp(double(agora - r->inicio) / kDuracaoDoRecuoUs, 0.0, 1.0);
        const double suave = 1 - (1 - f) * (1 - f);
        aplicarRecuo(w, r->de + (r->para - r->de) * suave);
        return f < 1 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
      },
      r, [](gpointer d) { delete static_cast<RecuoDaCapa*>(d); });
}

} // namespace

GtkWidget* _Selinho(const std::string& nomeDoIcone, std::optional<std::string> texto, std::optional<std::string> dica) {
  detalhe::instalarEstilos();
  GtkWidget* s = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 3);
  classe(s, "zb-selinho");
  gtk_box_pack_start(GTK_BOX(s), icone(nomeDoIcone, 11), FALSE, FALSE, 0);
  if (texto) {
    GtkWidget* l = gtk_label_new(texto->c_str());
    gtk_label_set_single_line_mode(GTK_LABEL(l), TRUE);
    gtk_box_pack_start(GTK_BOX(s), l, FALSE, FALSE, 0);
  }
  if (dica) gtk_widget_set_tooltip_text(s, dica->c_str());
  gtk_widget_show_all(s);
  return s;
}

GtkWidget* _Miniatura(AppState& estado, const ItemDaBiblioteca& item, bool selecionando, bool selecionado,
                      ToquesDoItem toques) {
  detalhe::instalarEstilos();
  GtkWidget* sobre = gtk_overlay_new();
  GtkWidget* botao = botaoDaPeca("zb-miniatura");
  GtkWidget* capa = _Capa(estado, item, false);
  gtk_widget_set_size_request(capa, 24, 24);
  detalhe::raioDaCapa(capa, 8);

  // Animated only when the entry's tile changed its state since last built.
  auto& ultima = ultimaSelecao();
  auto antes = ultima.find(item.id);
  const double para = selecionado ? kRecuo : 0;
  animarRecuo(capa, antes == ultima.end() ? para : (antes->second ? kRecuo : 0), para);
  if (ultima.size() > 20000) ultima.clear();
  ultima[item.id] = selecionado;

  auto e = std::make_shared<ToquesNaPeca>();
  e->toques = std::move(toques);
  e->selecionando = selecionando;
  e->selecionado = selecionado;
  GtkWidget* envolto = ligarToques(botao, capa, e);
  gtk_widget_set_name(botao, ("botao-imagem-biblioteca-" + item.id).c_str());
  nomeAcessivel(botao, rotuloAcessivel(item));
  gtk_container_add(GTK_CONTAINER(sobre), envolto);

  auto cantos = [&](GtkWidget* w, GtkAlign h, GtkAlign v, int margem, const std::string& nome) {
    gtk_widget_set_halign(w, h);
    gtk_widget_set_valign(w, v);
    gtk_widget_set_margin_start(w, margem);
    gtk_widget_set_margin_end(w, margem);
    gtk_widget_set_margin_top(w, margem);
    gtk_widget_set_margin_bottom(w, margem);
    gtk_widget_set_name(w, nome.c_str());
    gtk_overlay_add_overlay(GTK_OVERLAY(sobre), w);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(sobre), w, TRUE);
  };
  if (item.origem == OrigemImagem::gerada) {
    const auto origem = _rotuloDaOrigem(item.origem);
    cantos(_Selinho(origem.icone, std::nullopt, origem.rotulo), GTK_ALIGN_START, GTK_ALIGN_END, 4,
           "selinho-origem-" + item.id);
  }
  if (item.naNuvem())
    cantos(_Selinho("weather-overcast-symbolic", std::nullopt, std::string(t("Na nuvem"))), GTK_ALIGN_END,
           GTK_ALIGN_END, 4, "selinho-nuvem-" + item.id);
  if (item.sensivel)
    cantos(_Selinho("security-high-symbolic", std::string(t("Sensível")), std::nullopt), GTK_ALIGN_END,
           GTK_ALIGN_START, 4, "selinho-sensivel-" + item.id);
  if (selecionando) {
    GtkWidget* marca = marcaDeSelecao(item, selecionado, 22);
    cantos(marca, GTK_ALIGN_START, GTK_ALIGN_START, 6, "selecionar-imagem-" + item.id);
  }

  GtkWidget* quadro = gtk_aspect_frame_new(nullptr, 0.5, 0.5, 1, FALSE);
  gtk_frame_set_shadow_type(GTK_FRAME(quadro), GTK_SHADOW_NONE);
  gtk_container_add(GTK_CONTAINER(quadro), sobre);
  gtk_widget_set_name(quadro, ("imagem-biblioteca-" + item.id).c_str());
  gtk_widget_show_all(quadro);
  return quadro;
}

GtkWidget* _Linha(AppState& estado, const ItemDaBiblioteca& item, bool soUmaConversa, bool selecionando,
                  bool selecionado, ToquesDoItem toques, GtkWidget* botaoDeMenu) {
  detalhe::instalarEstilos();
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_margin_start(fila, 10);
  gtk_widget_set_margin_top(fila, 6);
  gtk_widget_set_margin_bottom(fila, 6);

  if (selecionando) {
    GtkWidget* marca = marcaDeSelecao(item, selecionado, 20);
    gtk_widget_set_valign(marca, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(fila), marca, FALSE, FALSE, 0);
  }

  GtkWidget* capa = _Capa(estado, item, true);
  gtk_widget_set_size_request(capa, 44, 44);
  gtk_widget_set_hexpand(capa, FALSE);
  gtk_widget_set_vexpand(capa, FALSE);
  gtk_widget_set_valign(capa, GTK_ALIGN_CENTER);
  detalhe::raioDaCapa(capa, 7);
  gtk_box_pack_start(GTK_BOX(fila), capa, FALSE, FALSE, 0);

  GtkWidget* linhas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(linhas, GTK_ALIGN_CENTER);
  GtkWidget* cima = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  GtkWidget* titulo = gtk_label_new(_tituloDoItem(item).c_str());
  gtk_widget_set_name(titulo, ("linha-biblioteca-titulo-" + item.id).c_str());
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(titulo), TRUE);
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(cima), titulo, FALSE, TRUE, 0);
  if (item.sensivel) {
    GtkWidget* escudo = icone("security-high-symbolic", 14);
    classe(escudo, "zb-erro");
    gtk_widget_set_name(escudo, ("linha-biblioteca-sensivel-" + item.id).c_str());
    gtk_widget_set_tooltip_text(escudo, t("Sensível"));
    gtk_box_pack_start(GTK_BOX(cima), escudo, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linhas), cima, FALSE, FALSE, 0);

  const auto origem = _rotuloDaOrigem(item.origem);
  std::string meta = origem.rotulo + " · " + _quando(item.criadoEm);
  if (item.tamanho > 0) meta += " · " + _bytes(item.tamanho);
  if (!soUmaConversa && !item.ehImagemRaster()) meta += " · " + item.tituloDaConversa;
  GtkWidget* baixo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  GtkWidget* iconeDaOrigem = icone(origem.icone, 12);
  classe(iconeDaOrigem, "zb-suave");
  gtk_box_pack_start(GTK_BOX(baixo), iconeDaOrigem, FALSE, FALSE, 0);
  GtkWidget* metaRotulo = gtk_label_new(meta.c_str());
  gtk_widget_set_name(metaRotulo, ("linha-biblioteca-meta-" + item.id).c_str());
  gtk_label_set_ellipsize(GTK_LABEL(metaRotulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(metaRotulo), TRUE);
  gtk_label_set_xalign(GTK_LABEL(metaRotulo), 0);
  classe(metaRotulo, "zb-suave");
  classe(metaRotulo, "zb-meta");
  gtk_box_pack_start(GTK_BOX(baixo), metaRotulo, FALSE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(linhas), baixo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(fila), linhas, TRUE, TRUE, 0);

  const char* iconeDoLugar = "phone-symbolic";
  const char* dicaDoLugar = "Só neste aparelho";
  if (item.remoto) {
    iconeDoLugar = "insert-link-symbolic";
    dicaDoLugar = "Arquivo pronto no servidor";
  } else if (item.naNuvem()) {
    iconeDoLugar = "weather-overcast-symbolic";
    dicaDoLugar = "Na nuvem";
  }
  GtkWidget* lugar = icone(iconeDoLugar, 16);
  classe(lugar, "zb-suave");
  gtk_widget_set_name(lugar, ("linha-biblioteca-armazenamento-" + item.id).c_str());
  gtk_widget_set_tooltip_text(lugar, t(dicaDoLugar));
  gtk_widget_set_valign(lugar, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(fila), lugar, FALSE, FALSE, 0);

  auto e = std::make_shared<ToquesNaPeca>();
  e->toques = std::move(toques);
  e->selecionando = selecionando;
  e->selecionado = selecionado;
  GtkWidget* botao = botaoDaPeca("zb-linha-botao");
  gtk_widget_set_name(botao, ("botao-linha-biblioteca-" + item.id).c_str());
  nomeAcessivel(botao, rotuloAcessivel(item));
  GtkWidget* envolto = ligarToques(botao, fila, e);

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  classe(linha, "zb-linha");
  if (selecionado) classe(linha, "zb-selecionada");
  gtk_widget_set_name(linha, ("linha-biblioteca-" + item.id).c_str());
  gtk_box_pack_start(GTK_BOX(linha), envolto, TRUE, TRUE, 0);
  if (botaoDeMenu) {
    gtk_widget_set_valign(botaoDeMenu, GTK_ALIGN_CENTER);
    gtk_widget_set_margin_end(botaoDeMenu, 4);
    gtk_box_pack_start(GTK_BOX(linha), botaoDeMenu, FALSE, FALSE, 0);
  } else {
    GtkWidget* vao = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_size_request(vao, 10, -1);
    gtk_box_pack_start(GTK_BOX(linha), vao, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(linha);
  return linha;
}

GtkWidget* _Pastilha(const std::string& id, const std::string& rotulo, const std::string& nomeDoIcone, CorDaPeca cor,
                     bool ativa, std::function<void()> aoTocar, bool comSeta) {
  detalhe::instalarEstilos();
  GtkWidget* b = gtk_button_new();
  classe(b, "zb-pastilha");
  gtk_widget_set_name(b, id.c_str());
  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
  gtk_box_pack_start(GTK_BOX(fila), icone(nomeDoIcone, 14), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(fila), gtk_label_new(rotulo.c_str()), FALSE, FALSE, 0);
  if (comSeta) gtk_box_pack_start(GTK_BOX(fila), icone("pan-down-symbolic", 12), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), fila);
  if (ativa) {
    classe(b, "zb-ativa");
    const std::string c = detalhe::cssDaCor(cor);
    estiloLocal(b, "color: " + c + "; background-color: " + detalhe::cssDaCor(cor, 0.14) +
                       "; border-color: " + detalhe::cssDaCor(cor, 0.55) + ";");
    // The label and icon take the button's colour.
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(fila));
    for (GList* f = filhos; f; f = f->next) estiloLocal(GTK_WIDGET(f->data), "color: " + c + ";");
    g_list_free(filhos);
  }
  nomeAcessivel(b, rotulo);
  if (aoTocar) gtk::aoClicar(b, std::move(aoTocar));
  gtk_widget_show_all(b);
  return b;
}

GtkWidget* _ArmazenamentoCompacto(const nlohmann::json& uso, bool indisponivel) {
  detalhe::instalarEstilos();
  GtkWidget* pilula = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
  classe(pilula, "zb-armazenamento");
  gtk_widget_set_valign(pilula, GTK_ALIGN_CENTER);
  auto acrescentar = [&](GtkWidget* w) { gtk_box_pack_start(GTK_BOX(pilula), w, FALSE, FALSE, 0); };
  const bool vazio = !uso.is_object() || uso.empty();
  if (vazio) {
    if (!indisponivel) {
      // Nothing to show: an empty place that stays hidden.
      gtk_widget_set_no_show_all(pilula, TRUE);
      return pilula;
    }
    acrescentar(icone("phone-symbolic", 14));
    acrescentar(gtk_label_new(t("Neste aparelho")));
    gtk_widget_set_tooltip_text(
        pilula, t("Tudo fica guardado neste aparelho. A nuvem é opcional, para quem tem plano com espaço."));
  } else if (base::campo::booleano(uso, "unlimited", false)) {
    acrescentar(icone("weather-overcast-symbolic", 14));
    acrescentar(gtk_label_new(t("Nuvem sem limite")));
    gtk_widget_set_tooltip_text(pilula, t("Sua conta não tem limite de espaço na nuvem."));
  } else {
    const std::int64_t usado = std::max<std::int64_t>(0, base::campo::inteiro(uso, "used_bytes").value_or(0));
    const std::int64_t limite = std::max<std::int64_t>(0, base::campo::inteiro(uso, "limit_bytes").value_or(0));
    const double fracao = limite > 0 ? std::clamp(double(usado) / double(limite), 0.0, 1.0) : 1.0;
    if (fracao >= 0.95) classe(pilula, "zb-cheio");
    acrescentar(icone("weather-overcast-symbolic", 14));
    acrescentar(gtk_label_new((_bytes(usado) + " / " + _bytes(limite)).c_str()));
    GtkWidget* barra = gtk_progress_bar_new();
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(barra), fracao);
    gtk_widget_set_size_request(barra, 28, -1);
    gtk_widget_set_valign(barra, GTK_ALIGN_CENTER);
    gtk_widget_set_name(barra, "biblioteca-armazenamento-barra");
    acrescentar(barra);
    gtk_widget_set_tooltip_text(pilula,
                                t("Espaço usado na nuvem. O que não estiver lá continua guardado neste aparelho."));
  }
  gtk_widget_set_name(pilula, "biblioteca-armazenamento");
  gtk_widget_show_all(pilula);
  return pilula;
}

GtkWidget* _Estado(const std::string& nomeDoIcone, const std::string& titulo, const std::string& texto,
                   std::function<void()> aoTentarDeNovo) {
  detalhe::instalarEstilos();
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(coluna, "biblioteca-vazia");
  gtk_widget_set_halign(coluna, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(coluna, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_top(coluna, 24);
  gtk_widget_set_margin_bottom(coluna, 24);
  GtkWidget* i = icone(nomeDoIcone, 28);
  classe(i, "zb-suave");
  gtk_box_pack_start(GTK_BOX(coluna), i, FALSE, FALSE, 0);
  auto texto_ = [&](const std::string& s, const char* c, const char* nome) {
    GtkWidget* l = gtk_label_new(s.c_str());
    gtk_label_set_justify(GTK_LABEL(l), GTK_JUSTIFY_CENTER);
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(l), 48);
    classe(l, c);
    gtk_widget_set_name(l, nome);
    gtk_box_pack_start(GTK_BOX(coluna), l, FALSE, FALSE, 0);
    return l;
  };
  texto_(titulo, "zb-estado-titulo", "biblioteca-vazia-titulo");
  GtkWidget* t2 = texto_(texto, "zb-estado-texto", "biblioteca-vazia-texto");
  classe(t2, "zb-suave");
  if (aoTentarDeNovo) {
    GtkWidget* b = gtk_button_new_with_label(t("Tentar novamente"));
    gtk_button_set_image(GTK_BUTTON(b), icone("view-refresh-symbolic", 16));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk_widget_set_name(b, "biblioteca-tentar-novamente");
    gtk_widget_set_halign(b, GTK_ALIGN_CENTER);
    gtk::aoClicar(b, std::move(aoTentarDeNovo));
    gtk_box_pack_start(GTK_BOX(coluna), b, FALSE, FALSE, 4);
  }
  gtk_widget_show_all(coluna);
  return coluna;
}

GtkWidget* _AlternadorVisualizacao(VisualizacaoBiblioteca atual, std::function<void(VisualizacaoBiblioteca)> escolher) {
  detalhe::instalarEstilos();
  GtkWidget* par = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  classe(par, "linked");
  struct Escolha {
    VisualizacaoBiblioteca atual;
    std::function<void(VisualizacaoBiblioteca)> escolher;
    bool restaurando = false;
  };
  auto escolha = std::make_shared<Escolha>(Escolha{atual, std::move(escolher)});
  auto botao = [&](VisualizacaoBiblioteca v, const char* nomeDoIcone, const char* dica, const char* nome) {
    GtkWidget* b = gtk_toggle_button_new();
    gtk_button_set_image(GTK_BUTTON(b), icone(nomeDoIcone, 16));
    gtk_widget_set_tooltip_text(b, t(dica));
    nomeAcessivel(b, t(dica));
    gtk_widget_set_name(b, nome);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), v == atual);
    auto aoMudar = [escolha, v, b] {
      if (escolha->restaurando) return;
      // The toggle shows the current view; choosing it again changes nothing.
      const bool devia = v == escolha->atual;
      escolha->restaurando = true;
      if (bool(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b))) != devia)
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), devia);
      escolha->restaurando = false;
      if (v != escolha->atual && escolha->escolher) {
        auto f = escolha->escolher;
        f(v);
      }
    };
    auto* guardado = new std::function<void()>(std::move(aoMudar));
    g_signal_connect_data(
        b, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) { (*static_cast<std::function<void()>*>(d))(); }),
        guardado, [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); }, G_CONNECT_DEFAULT);
    gtk_box_pack_start(GTK_BOX(par), b, FALSE, FALSE, 0);
  };
  botao(VisualizacaoBiblioteca::grade, "view-grid-symbolic", "Grade", "biblioteca-modo-grade");
  botao(VisualizacaoBiblioteca::lista, "view-list-symbolic", "Lista", "biblioteca-modo-lista");
  gtk_widget_show_all(par);
  return par;
}

} // namespace zerezi::biblioteca_ui
