#include "vexo/revisao_da_captura.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "base/ouvivel.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "vexo/nucleo/modelos.hpp"
#include "vexo/nucleo/sessao.hpp"
#include "vexo/nucleo/textos.hpp"

namespace zerezi {

namespace revisao_da_captura {

// The image area's largest size on screen; it keeps the screenshot's shape.
constexpr int kLarguraDaArea = 540;
constexpr int kAlturaDaArea = 400;
constexpr int kRespostaProduzir = 1;

cairo_status_t escreverNoVetor(void* destino, const unsigned char* dados, unsigned int n) {
  auto* v = static_cast<std::vector<unsigned char>*>(destino);
  v->insert(v->end(), dados, dados + n);
  return CAIRO_STATUS_SUCCESS;
}

struct Revisao {
  Revisao(ImagemDaCaptura c, const VexoTextos& t, VexoSessao& s) : captura(std::move(c)), textos(t), sessao(s) {}
  ~Revisao() {
    if (ouvinte) sessao.removerOuvinte(ouvinte);
    if (gesto) g_object_unref(gesto);
  }

  ImagemDaCaptura captura;
  const VexoTextos& textos;
  VexoSessao& sessao;

  GtkWidget* dialogo = nullptr;
  GtkWidget* corpo = nullptr; // everything shown while the session holds
  GtkWidget* area = nullptr;
  GtkWidget* erro = nullptr;
  GtkWidget* limpar = nullptr;
  GtkWidget* cancelar = nullptr;
  GtkWidget* anexar = nullptr;
  GtkWidget* contaAlterada = nullptr;
  GtkWidget* fechar = nullptr;
  GtkGesture* gesto = nullptr;

  std::vector<CoberturaDaCaptura> coberturas;
  // The cover the keyboard works on.
  std::optional<std::size_t> escolhida;
  std::optional<std::pair<double, double>> inicio, fim;
  bool ocupado = false;
  bool encolheu = false;
  std::optional<VexoAnexo> resultado;
  base::Ouvivel::Id ouvinte = 0;
  base::EscopoDeTarefas escopo;

  std::string tr(const char* chave) const { return textos.t(chave); }

  std::optional<CoberturaDaCaptura> coberturaDoArraste() const {
    if (!inicio || !fim) return std::nullopt;
    return coberturaNormalizada(inicio->first, inicio->second, fim->first, fim->second,
                                gtk_widget_get_allocated_width(area), gtk_widget_get_allocated_height(area));
  }

  void atualizar() {
    const bool valida = sessao.valida();
    gtk_widget_set_visible(corpo, valida);
    gtk_widget_set_visible(cancelar, valida);
    gtk_widget_set_visible(anexar, valida);
    gtk_widget_set_visible(contaAlterada, !valida);
    gtk_widget_set_visible(fechar, !valida);
    gtk_widget_set_sensitive(limpar, !ocupado);
    gtk_widget_set_sensitive(cancelar, !ocupado);
    gtk_widget_set_sensitive(anexar, !ocupado);
    if (!valida) {
      inicio = fim = std::nullopt;
      if (!encolheu) gtk_window_resize(GTK_WINDOW(dialogo), 1, 1); // down to the one line left
      encolheu = true;
    }
    gtk_widget_queue_draw(area);
  }

  // What a screen reader says of the image: its name, and the chosen cover
  // (or what the last key did) after it, so each change is read out.
  void anunciar(const std::string& estado) {
    std::string nome = tr("print");
    if (!estado.empty()) nome += ". " + estado;
    atk_object_set_name(gtk_widget_get_accessible(area), nome.c_str());
  }
  std::string descreverEscolhida() const {
    if (!escolhida || *escolhida >= coberturas.size()) return {};
    const CoberturaDaCaptura& c = coberturas[*escolhida];
    auto pct = [](double v) { return std::to_string(int(std::lround(v * 100))); };
    return preencher(tr("cobertura_escolhida"), {{"{n}", std::to_string(*escolhida + 1)},
                                                 {"{total}", std::to_string(coberturas.size())},
                                                 {"{x}", pct(c.x)},
                                                 {"{y}", pct(c.y)},
                                                 {"{l}", pct(c.largura)},
                                                 {"{a}", pct(c.altura)}});
  }
  static std::string preencher(std::string texto, std::initializer_list<std::pair<const char*, std::string>> valores) {
    for (const auto& [marca, valor] : valores)
      for (auto p = texto.find(marca); p != std::string::npos; p = texto.find(marca, p + valor.size()))
        texto.replace(p, std::strlen(marca), valor);
    return texto;
  }

  void mostrarErro(const std::string& texto) {
    gtk::definirTexto(erro, texto);
    gtk_widget_set_visible(erro, !texto.empty());
  }

  base::Tarefa<void> produzir();
};

base::Tarefa<void> Revisao::produzir() {
  if (!sessao.valida() || ocupado) co_return;
  ocupado = true;
  mostrarErro("");
  atualizar();
  auto todas = coberturas;
  if (auto c = coberturaDoArraste()) todas.push_back(*c);
  WidgetVivo vivo(dialogo);
  // The frame keeps the screenshot alive, so its last reference never goes on the worker.
  ImagemDaCaptura fonte = captura;
  cairo_surface_flush(fonte.get());
  auto cobrir = [img = fonte.get(), todas = std::move(todas)] { return capturaCobertaEmPng(img, todas); };
  auto png = co_await base::emTrabalhador(std::move(cobrir));
  if (!vivo) co_return;
  ocupado = false;
  if (!sessao.valida()) {
    atualizar();
    co_return;
  }
  if (png.empty() || png.size() > VexoAnexo::kBytesPorAnexo) {
    mostrarErro(tr("anexo_invalido"));
    atualizar();
    co_return;
  }
  resultado.emplace("captura.png", "image/png", std::string(png.begin(), png.end()));
  gtk_dialog_response(GTK_DIALOG(dialogo), GTK_RESPONSE_ACCEPT);
}

gboolean desenhar(GtkWidget* w, cairo_t* cr, gpointer dado) {
  auto* r = static_cast<Revisao*>(dado);
  const double aw = gtk_widget_get_allocated_width(w), ah = gtk_widget_get_allocated_height(w);
  cairo_surface_t* img = r->captura.get();
  const double iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
  cairo_save(cr);
  cairo_scale(cr, aw / iw, ah / ih);
  cairo_set_source_surface(cr, img, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  auto cobrir = [&](const CoberturaDaCaptura& c) {
    cairo_rectangle(cr, c.x * aw, c.y * ah, c.largura * aw, c.altura * ah);
    cairo_fill(cr);
  };
  for (const auto& c : r->coberturas) cobrir(c);
  // The cover being drawn, and the one the keyboard moves, show their edge
  // so they stay visible over black.
  auto contornar = [&](const CoberturaDaCaptura& c) {
    cairo_set_source_rgb(cr, 1, 0.8, 0.2);
    cairo_set_line_width(cr, 1.5);
    cairo_rectangle(cr, c.x * aw + 0.75, c.y * ah + 0.75, std::max(0.0, c.largura * aw - 1.5),
                    std::max(0.0, c.altura * ah - 1.5));
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
  };
  if (auto c = r->coberturaDoArraste()) {
    cobrir(*c);
    contornar(*c);
  } else if (r->escolhida && *r->escolhida < r->coberturas.size() && gtk_widget_has_focus(w)) {
    contornar(r->coberturas[*r->escolhida]);
  }
  if (gtk_widget_has_focus(w)) {
    GtkStyleContext* estilo = gtk_widget_get_style_context(w);
    gtk_render_focus(estilo, cr, 0, 0, aw, ah);
  }
  return FALSE;
}

void comecarArraste(GtkGestureDrag* g, double x, double y, gpointer dado) {
  auto* r = static_cast<Revisao*>(dado);
  if (r->ocupado || !r->sessao.valida()) {
    gtk_gesture_set_state(GTK_GESTURE(g), GTK_EVENT_SEQUENCE_DENIED);
    return;
  }
  r->inicio = r->fim = std::pair{x, y};
  gtk_widget_grab_focus(r->area);
  gtk_widget_queue_draw(r->area);
}

void seguirArraste(GtkGestureDrag*, double dx, double dy, gpointer dado) {
  auto* r = static_cast<Revisao*>(dado);
  if (!r->inicio) return;
  r->fim = std::pair{r->inicio->first + dx, r->inicio->second + dy};
  gtk_widget_queue_draw(r->area);
}

void terminarArraste(GtkGestureDrag*, double dx, double dy, gpointer dado) {
  auto* r = static_cast<Revisao*>(dado);
  if (!r->inicio) return;
  r->fim = std::pair{r->inicio->first + dx, r->inicio->second + dy};
  if (auto c = r->coberturaDoArraste()) {
    r->coberturas.push_back(*c);
    r->escolhida = r->coberturas.size() - 1;
    r->anunciar(r->descreverEscolhida());
  }
  r->inicio = r->fim = std::nullopt;
  gtk_widget_queue_draw(r->area);
}

// The keyboard's covers: Enter puts one in the middle, the arrows move the
// chosen one, Shift with them changes its size (Ctrl for bigger steps),
// Page Up and Page Down choose another, Delete removes it.
gboolean teclaNaArea(GtkWidget*, GdkEventKey* e, gpointer dado) {
  auto* r = static_cast<Revisao*>(dado);
  if (r->ocupado || !r->sessao.valida() || r->inicio) return FALSE;
  const GdkModifierType mods = GdkModifierType(e->state & gtk_accelerator_get_default_mod_mask());
  const bool tamanho = mods & GDK_SHIFT_MASK;
  const double passo = (mods & GDK_CONTROL_MASK) ? 0.1 : 0.02;
  auto& cs = r->coberturas;
  const bool temEscolhida = r->escolhida && *r->escolhida < cs.size();
  double dx = 0, dy = 0;
  switch (e->keyval) {
  case GDK_KEY_Return:
  case GDK_KEY_KP_Enter:
  case GDK_KEY_space:
  case GDK_KEY_Insert: {
    // A new cover over the last one would hide it: each steps aside a little.
    const double lado = 0.2, deslocado = 0.04 * double(cs.size() % 5);
    cs.push_back(coberturaAjustada({0.4 + deslocado, 0.4 + deslocado, lado, lado}, 0, 0, 0, 0));
    r->escolhida = cs.size() - 1;
    r->anunciar(r->descreverEscolhida());
    gtk_widget_queue_draw(r->area);
    return TRUE;
  }
  case GDK_KEY_Page_Up:
  case GDK_KEY_Page_Down:
    if (cs.empty()) return TRUE;
    if (!temEscolhida) {
      r->escolhida = e->keyval == GDK_KEY_Page_Down ? 0 : cs.size() - 1;
    } else {
      r->escolhida = e->keyval == GDK_KEY_Page_Down ? (*r->escolhida + 1) % cs.size()
                                                     : (*r->escolhida + cs.size() - 1) % cs.size();
    }
    r->anunciar(r->descreverEscolhida());
    gtk_widget_queue_draw(r->area);
    return TRUE;
  case GDK_KEY_Delete:
  case GDK_KEY_KP_Delete:
  case GDK_KEY_BackSpace:
    if (!temEscolhida) return TRUE;
    cs.erase(cs.begin() + std::ptrdiff_t(*r->escolhida));
    if (cs.empty()) {
      r->escolhida.reset();
    } else if (*r->escolhida > 0) {
      --*r->escolhida;
    }
    r->anunciar(Revisao::preencher(r->tr("cobertura_removida"), {{"{total}", std::to_string(cs.size())}}) +
                (cs.empty() ? "" : " " + r->descreverEscolhida()));
    gtk_widget_queue_draw(r->area);
    return TRUE;
  case GDK_KEY_Left:
  case GDK_KEY_KP_Left:
    dx = -passo;
    break;
  case GDK_KEY_Right:
  case GDK_KEY_KP_Right:
    dx = passo;
    break;
  case GDK_KEY_Up:
  case GDK_KEY_KP_Up:
    dy = -passo;
    break;
  case GDK_KEY_Down:
  case GDK_KEY_KP_Down:
    dy = passo;
    break;
  default:
    return FALSE;
  }
  // An arrow without a chosen cover keeps its usual meaning: the focus moves on.
  if (!temEscolhida) return FALSE;
  CoberturaDaCaptura& c = cs[*r->escolhida];
  c = tamanho ? coberturaAjustada(c, 0, 0, dx, dy) : coberturaAjustada(c, dx, dy, 0, 0);
  r->anunciar(r->descreverEscolhida());
  gtk_widget_queue_draw(r->area);
  return TRUE;
}

void cancelarArraste(GtkGesture*, GdkEventSequence*, gpointer dado) {
  auto* r = static_cast<Revisao*>(dado);
  r->inicio = r->fim = std::nullopt;
  gtk_widget_queue_draw(r->area);
}

GtkWidget* botao(const std::string& texto, const char* nome) {
  GtkWidget* b = gtk_button_new_with_label(texto.c_str());
  gtk_widget_set_name(b, nome);
  atk_object_set_name(gtk_widget_get_accessible(b), texto.c_str());
  return b;
}

void montar(Revisao& r, GtkWidget* contexto) {
  GtkWidget* d = gtk_dialog_new();
  r.dialogo = d;
  gtk_widget_set_name(d, "vexo:revisao");
  gtk_window_set_title(GTK_WINDOW(d), r.tr("print").c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  GtkWidget* janela = contexto ? gtk_widget_get_toplevel(contexto) : nullptr;
  if (GTK_IS_WINDOW(janela)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(janela));
  atk_object_set_name(gtk_widget_get_accessible(d), r.tr("print").c_str());

  GtkWidget* conteudo = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(conteudo), 16);
  gtk_box_set_spacing(GTK_BOX(conteudo), 8);

  // A window shown without decorations has no title bar: the title leads the content.
  GtkWidget* titulo = gtk_label_new(nullptr);
  gchar* marcado = g_markup_printf_escaped("<b>%s</b>", r.tr("print").c_str());
  gtk_label_set_markup(GTK_LABEL(titulo), marcado);
  g_free(marcado);
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(conteudo), titulo, FALSE, FALSE, 0);

  r.corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_size_request(r.corpo, kLarguraDaArea, -1);
  GtkWidget* instrucao = gtk_label_new(r.tr("revisar").c_str());
  gtk_label_set_line_wrap(GTK_LABEL(instrucao), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(instrucao), 60);
  gtk_label_set_xalign(GTK_LABEL(instrucao), 0);
  gtk_box_pack_start(GTK_BOX(r.corpo), instrucao, FALSE, FALSE, 0);
  GtkWidget* teclado = gtk_label_new(r.tr("revisar_teclado").c_str());
  gtk_widget_set_name(teclado, "vexo:revisao-teclado");
  gtk_label_set_line_wrap(GTK_LABEL(teclado), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(teclado), 60);
  gtk_label_set_xalign(GTK_LABEL(teclado), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(teclado), "dim-label");
  gtk_box_pack_start(GTK_BOX(r.corpo), teclado, FALSE, FALSE, 0);

  r.erro = gtk_label_new(nullptr);
  gtk_widget_set_name(r.erro, "vexo:erro-revisao");
  gtk_label_set_line_wrap(GTK_LABEL(r.erro), TRUE);
  gtk_label_set_xalign(GTK_LABEL(r.erro), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(r.erro), "error");
  gtk_widget_set_no_show_all(r.erro, TRUE);
  gtk_box_pack_start(GTK_BOX(r.corpo), r.erro, FALSE, FALSE, 0);

  const double iw = cairo_image_surface_get_width(r.captura.get());
  const double ih = cairo_image_surface_get_height(r.captura.get());
  const double razao = iw / ih;
  GtkWidget* moldura = gtk_aspect_frame_new(nullptr, 0.5, 0.5, float(razao), FALSE);
  gtk_frame_set_shadow_type(GTK_FRAME(moldura), GTK_SHADOW_NONE);
  r.area = gtk_drawing_area_new();
  gtk_widget_set_name(r.area, "vexo:imagem-revisao");
  const double escala = std::min({1.0, kLarguraDaArea / iw, kAlturaDaArea / ih});
  gtk_widget_set_size_request(r.area, std::max(1, int(std::lround(iw * escala))),
                              std::max(1, int(std::lround(ih * escala))));
  gtk_widget_set_can_focus(r.area, TRUE);
  gtk_widget_add_events(r.area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON_MOTION_MASK |
                                    GDK_POINTER_MOTION_MASK);
  atk_object_set_name(gtk_widget_get_accessible(r.area), r.tr("print").c_str());
  atk_object_set_description(gtk_widget_get_accessible(r.area),
                             (r.tr("revisar") + " " + r.tr("revisar_teclado")).c_str());
  atk_object_set_role(gtk_widget_get_accessible(r.area), ATK_ROLE_IMAGE);
  g_signal_connect(r.area, "draw", G_CALLBACK(desenhar), &r);
  gtk_widget_add_events(r.area, GDK_KEY_PRESS_MASK | GDK_FOCUS_CHANGE_MASK);
  g_signal_connect(r.area, "key-press-event", G_CALLBACK(teclaNaArea), &r);
  // The chosen cover's edge shows only while the keyboard is on the image.
  g_signal_connect(r.area, "focus-in-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer) {
                     gtk_widget_queue_draw(w);
                     return FALSE;
                   }), nullptr);
  g_signal_connect(r.area, "focus-out-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer) {
                     gtk_widget_queue_draw(w);
                     return FALSE;
                   }), nullptr);
  gtk_container_add(GTK_CONTAINER(moldura), r.area);
  gtk_box_pack_start(GTK_BOX(r.corpo), moldura, TRUE, TRUE, 0);

  r.gesto = gtk_gesture_drag_new(r.area);
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(r.gesto), GDK_BUTTON_PRIMARY);
  g_signal_connect(r.gesto, "drag-begin", G_CALLBACK(comecarArraste), &r);
  g_signal_connect(r.gesto, "drag-update", G_CALLBACK(seguirArraste), &r);
  g_signal_connect(r.gesto, "drag-end", G_CALLBACK(terminarArraste), &r);
  g_signal_connect(r.gesto, "cancel", G_CALLBACK(cancelarArraste), &r);

  r.limpar = botao(r.tr("limpar"), "vexo:limpar");
  gtk_button_set_relief(GTK_BUTTON(r.limpar), GTK_RELIEF_NONE);
  gtk_widget_set_halign(r.limpar, GTK_ALIGN_START);
  gtk::aoClicar(r.limpar, [rp = &r] {
    if (rp->ocupado) return;
    rp->coberturas.clear();
    rp->escolhida.reset();
    rp->inicio = rp->fim = std::nullopt;
    rp->anunciar("");
    gtk_widget_queue_draw(rp->area);
  });
  gtk_box_pack_start(GTK_BOX(r.corpo), r.limpar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(conteudo), r.corpo, TRUE, TRUE, 0);

  r.contaAlterada = gtk_label_new(r.tr("conta_alterada").c_str());
  gtk_widget_set_name(r.contaAlterada, "vexo:conta-alterada");
  gtk_label_set_line_wrap(GTK_LABEL(r.contaAlterada), TRUE);
  gtk_label_set_xalign(GTK_LABEL(r.contaAlterada), 0);
  gtk_widget_set_no_show_all(r.contaAlterada, TRUE);
  gtk_box_pack_start(GTK_BOX(conteudo), r.contaAlterada, FALSE, FALSE, 0);

  r.cancelar = botao(r.tr("cancelar"), "vexo:cancelar");
  gtk_dialog_add_action_widget(GTK_DIALOG(d), r.cancelar, GTK_RESPONSE_CANCEL);
  r.anexar = botao(r.tr("anexar_print"), "vexo:anexar-print");
  gtk_style_context_add_class(gtk_widget_get_style_context(r.anexar), "suggested-action");
  // Its response only starts the PNG: the dialog answers once the PNG exists.
  gtk_dialog_add_action_widget(GTK_DIALOG(d), r.anexar, kRespostaProduzir);
  r.fechar = botao(r.tr("fechar"), "vexo:fechar-revisao");
  gtk_dialog_add_action_widget(GTK_DIALOG(d), r.fechar, GTK_RESPONSE_CLOSE);
  gtk_widget_set_no_show_all(r.fechar, TRUE);
  gtk_widget_set_no_show_all(r.cancelar, TRUE);
  gtk_widget_set_no_show_all(r.anexar, TRUE);

  // While the PNG is being made only its end may answer (Escape waits too).
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog* dl, int resposta, gpointer dado) {
                     auto* rp = static_cast<Revisao*>(dado);
                     if (resposta == kRespostaProduzir) {
                       g_signal_stop_emission_by_name(dl, "response");
                       rp->escopo.disparar(rp->produzir(), "cobrir a captura do relato");
                     } else if (rp->ocupado && resposta != GTK_RESPONSE_ACCEPT && rp->sessao.valida()) {
                       g_signal_stop_emission_by_name(dl, "response");
                     }
                   }),
                   &r);

  gtk_widget_show_all(conteudo);
  gtk_widget_grab_focus(r.anexar);
  r.ouvinte = r.sessao.adicionarOuvinte([rp = &r] { rp->atualizar(); });
  r.atualizar();
}

} // namespace revisao_da_captura

CoberturaDaCaptura coberturaNormalizada(double x0, double y0, double x1, double y1, double largura,
                                        double altura) {
  auto prender = [](double v, double total) { return total > 0 ? std::clamp(v / total, 0.0, 1.0) : 0.0; };
  const double ax = prender(x0, largura), bx = prender(x1, largura);
  const double ay = prender(y0, altura), by = prender(y1, altura);
  return {std::min(ax, bx), std::min(ay, by), std::abs(bx - ax), std::abs(by - ay)};
}

CoberturaDaCaptura coberturaAjustada(CoberturaDaCaptura c, double dx, double dy, double dl, double da) {
  c.largura = std::clamp(c.largura + dl, kMenorLadoDaCobertura, 1.0);
  c.altura = std::clamp(c.altura + da, kMenorLadoDaCobertura, 1.0);
  c.x = std::clamp(c.x + dx, 0.0, 1.0 - c.largura);
  c.y = std::clamp(c.y + dy, 0.0, 1.0 - c.altura);
  return c;
}

std::vector<unsigned char> capturaCobertaEmPng(cairo_surface_t* captura,
                                               const std::vector<CoberturaDaCaptura>& coberturas) {
  const int w = cairo_image_surface_get_width(captura), h = cairo_image_surface_get_height(captura);
  cairo_surface_t* saida = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(saida);
  const cairo_format_t formato = cairo_image_surface_get_format(captura);
  if (formato == CAIRO_FORMAT_RGB24 || formato == CAIRO_FORMAT_ARGB32) {
    // The pixels are copied, not painted: the screen may be drawing the same
    // surface meanwhile, and only its bytes are safe to share.
    const unsigned char* origem = cairo_image_surface_get_data(captura);
    const int passoO = cairo_image_surface_get_stride(captura);
    unsigned char* destino = cairo_image_surface_get_data(saida);
    const int passoD = cairo_image_surface_get_stride(saida);
    cairo_surface_flush(saida);
    for (int y = 0; y < h; ++y) std::memcpy(destino + std::size_t(y) * passoD, origem + std::size_t(y) * passoO, std::size_t(w) * 4);
    cairo_surface_mark_dirty(saida);
  } else {
    cairo_set_source_surface(cr, captura, 0, 0);
    cairo_paint(cr);
  }
  // Whole pixels, no antialiasing: an edge pixel half covered would keep half of what lies under it.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (const auto& c : coberturas) {
    const double x0 = std::floor(std::clamp(c.x, 0.0, 1.0) * w);
    const double y0 = std::floor(std::clamp(c.y, 0.0, 1.0) * h);
    const double x1 = std::ceil(std::clamp(c.x + c.largura, 0.0, 1.0) * w);
    const double y1 = std::ceil(std::clamp(c.y + c.altura, 0.0, 1.0) * h);
    if (x1 > x0 && y1 > y0) cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  }
  cairo_fill(cr);
  cairo_destroy(cr);
  std::vector<unsigned char> png;
  const bool ok = cairo_surface_write_to_png_stream(saida, revisao_da_captura::escreverNoVetor, &png) ==
                  CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(saida);
  if (!ok) png.clear();
  return png;
}

base::Tarefa<std::optional<VexoAnexo>> revisarCaptura(GtkWidget* contexto, ImagemDaCaptura captura,
                                                      const VexoTextos& textos, VexoSessao& sessao) {
  using namespace revisao_da_captura;
  if (!captura || cairo_surface_get_type(captura.get()) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_width(captura.get()) <= 0 || cairo_image_surface_get_height(captura.get()) <= 0)
    co_return std::nullopt;
  auto r = std::make_unique<Revisao>(std::move(captura), textos, sessao);
  montar(*r, contexto);
  const int resposta = co_await dialogos::AguardaResposta(r->dialogo, std::nullopt);
  if (resposta != GTK_RESPONSE_ACCEPT || !r->sessao.valida()) co_return std::nullopt;
  co_return std::move(r->resultado);
}

} // namespace zerezi
