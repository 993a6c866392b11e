#include "ui/conversa_entre_pessoas/balao_da_conversa.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "ui/equipe/cores.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace balao_da_conversa_detalhe {

// The row of one bubble: the whole width, the bubble (and its avatar slot)
// at its own width up to the bubble limit, on its side.
struct ZereziLinhaDoBalao {
  GtkBin pai;
  gboolean minha;
  gboolean comFoto;
  GtkWidget* balao; // the bubble whose tail the row paints; null: no tail
};
struct ZereziLinhaDoBalaoClass {
  GtkBinClass pai;
};

G_DEFINE_TYPE(ZereziLinhaDoBalao, zerezi_linha_do_balao, GTK_TYPE_BIN)

constexpr int kSlot = 28 + 7;
// The row keeps this much on each side: the outer spacing, where the tail goes.
constexpr int kCauda = 6;

int limite(GtkWidget* w, int largura) {
  auto* l = reinterpret_cast<ZereziLinhaDoBalao*>(w);
  return larguraMaximaDoBalao(largura, l->comFoto) + (l->comFoto ? kSlot : 0);
}

void larguraPreferida(GtkWidget* w, gint* minima, gint* natural) {
  *minima = *natural = 0;
  GtkWidget* filho = gtk_bin_get_child(GTK_BIN(w));
  if (!filho || !gtk_widget_get_visible(filho)) return;
  gtk_widget_get_preferred_width(filho, minima, natural);
  *natural = std::max(*minima, std::min(*natural, 560 + kSlot + 12)) + 2 * kCauda;
  *minima += 2 * kCauda;
}

void alturaParaLargura(GtkWidget* w, gint largura, gint* minima, gint* natural) {
  *minima = *natural = 0;
  GtkWidget* filho = gtk_bin_get_child(GTK_BIN(w));
  if (!filho || !gtk_widget_get_visible(filho)) return;
  gint m = 0, n = 0;
  gtk_widget_get_preferred_width(filho, &m, &n);
  const int dentro = std::max(0, largura - 2 * kCauda);
  const int l = std::max(m, std::min(n, limite(w, dentro)));
  gtk_widget_get_preferred_height_for_width(filho, l, minima, natural);
}

void alturaPreferida(GtkWidget* w, gint* minima, gint* natural) {
  gint m = 0, n = 0;
  larguraPreferida(w, &m, &n);
  alturaParaLargura(w, n, minima, natural);
}

void alocar(GtkWidget* w, GtkAllocation* a) {
  gtk_widget_set_allocation(w, a);
  GtkWidget* filho = gtk_bin_get_child(GTK_BIN(w));
  if (!filho || !gtk_widget_get_visible(filho)) return;
  gint m = 0, n = 0;
  gtk_widget_get_preferred_width(filho, &m, &n);
  GtkAllocation c = *a;
  c.x = a->x + kCauda;
  const int dentro = std::max(0, a->width - 2 * kCauda);
  c.width = std::max(m, std::min(n, limite(w, dentro)));
  if (reinterpret_cast<ZereziLinhaDoBalao*>(w)->minha) c.x = a->x + kCauda + std::max(0, dentro - c.width);
  gint hm = 0, hn = 0;
  gtk_widget_get_preferred_height_for_width(filho, c.width, &hm, &hn);
  c.height = std::max(hm, a->height);
  gtk_widget_size_allocate(filho, &c);
}

// The tail: a small triangle in the bubble's colour outside its top corner
// on its side, pointing out.
gboolean desenhar(GtkWidget* w, cairo_t* cr) {
  GTK_WIDGET_CLASS(zerezi_linha_do_balao_parent_class)->draw(w, cr);
  auto* l = reinterpret_cast<ZereziLinhaDoBalao*>(w);
  if (!l->balao || !gtk_widget_get_visible(l->balao)) return FALSE;
  int x = 0, y = 0;
  if (!gtk_widget_translate_coordinates(l->balao, w, 0, 0, &x, &y)) return FALSE;
  GdkRGBA cor{};
  GdkRGBA* fundo = nullptr;
  GtkStyleContext* s = gtk_widget_get_style_context(l->balao);
  gtk_style_context_get(s, gtk_style_context_get_state(s), GTK_STYLE_PROPERTY_BACKGROUND_COLOR, &fundo, nullptr);
  if (fundo) {
    cor = *fundo;
    gdk_rgba_free(fundo);
  }
  if (cor.alpha <= 0) return FALSE;
  const double x0 = l->minha ? x + gtk_widget_get_allocated_width(l->balao) : x;
  const double fora = l->minha ? kCauda : -kCauda;
  cairo_move_to(cr, x0, y);
  cairo_line_to(cr, x0 + fora, y);
  cairo_line_to(cr, x0, y + 9);
  cairo_close_path(cr);
  gdk_cairo_set_source_rgba(cr, &cor);
  cairo_fill(cr);
  return FALSE;
}

void zerezi_linha_do_balao_class_init(ZereziLinhaDoBalaoClass* k) {
  auto* w = GTK_WIDGET_CLASS(k);
  w->draw = desenhar;
  w->get_preferred_width = larguraPreferida;
  w->get_preferred_height = alturaPreferida;
  w->get_preferred_height_for_width = alturaParaLargura;
  w->get_request_mode = [](GtkWidget*) { return GTK_SIZE_REQUEST_HEIGHT_FOR_WIDTH; };
  w->size_allocate = alocar;
}

void zerezi_linha_do_balao_init(ZereziLinhaDoBalao* l) {
  gtk_widget_set_has_window(GTK_WIDGET(l), FALSE);
  l->minha = FALSE;
  l->comFoto = FALSE;
  l->balao = nullptr;
}

void instalarEstilo() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(
      "box.conversa-balao { border-radius: 12px; padding: 7px 10px 5px 10px;"
      " box-shadow: 0 1px 1px alpha(black, 0.05); }"
      " box.conversa-balao.outra { background-color: @theme_base_color;"
      " border: 1px solid alpha(@theme_fg_color, 0.06); }"
      " box.conversa-balao.minha { background-color: mix(@theme_selected_bg_color, @theme_base_color, 0.82); }"
      " box.conversa-balao.outra.inicio { border-top-left-radius: 2px; }"
      " box.conversa-balao.minha.inicio { border-top-right-radius: 2px; }"
      " eventbox.conversa-balao-toque:focus box.conversa-balao { box-shadow: 0 0 0 2px alpha(@theme_selected_bg_color, 0.6); }"
      " label.conversa-autor { font-size: 12px; font-weight: bold; }");
}

// The author line's colour when the caller has none: the same key, the same colour.
largura::Ponto noTopo(GtkWidget* w, double x, double y) {
  GtkWidget* topo = gtk_widget_get_toplevel(w);
  int tx = int(x), ty = int(y);
  if (topo && topo != w) gtk_widget_translate_coordinates(w, topo, int(x), int(y), &tx, &ty);
  return {double(tx), double(ty)};
}

// Whether the press that is being handled landed on a part with a menu of its own.
bool naParteComMenuProprio(GtkWidget* balao) {
  GdkEvent* e = gtk_get_current_event();
  if (!e) return false;
  GtkWidget* w = gtk_get_event_widget(e);
  gdk_event_free(e);
  for (; w && w != balao; w = gtk_widget_get_parent(w))
    if (g_object_get_data(G_OBJECT(w), "conversa-menu-proprio")) return true;
  return false;
}

struct Ganchos {
  std::function<void(largura::Ponto)> abrir;
  std::function<void(largura::Ponto)> direito;
};

} // namespace balao_da_conversa_detalhe

void manterMenuProprio(GtkWidget* parte) {
  g_object_set_data(G_OBJECT(parte), "conversa-menu-proprio", GINT_TO_POINTER(1));
}

int larguraMaximaDoBalao(int disponivel, bool comFoto) {
  const int reserva = comFoto ? 47 : 12;
  const int menos = std::max(0, disponivel - reserva);
  return std::max(0, std::min({int(0.75 * disponivel), menos, 560}));
}

GtkWidget* BalaoDaConversa(OpcoesDoBalaoDaConversa o) {
  using namespace balao_da_conversa_detalhe;
  instalarEstilo();
  GtkWidget* balao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 3);
  gtk_widget_set_name(balao, "conversa-balao");
  GtkStyleContext* s = gtk_widget_get_style_context(balao);
  gtk_style_context_add_class(s, "conversa-balao");
  gtk_style_context_add_class(s, o.minha ? "minha" : "outra");
  if (o.inicioDoBloco) gtk_style_context_add_class(s, "inicio");
  if (o.mostrarNome && o.inicioDoBloco && !o.nome.empty()) {
    GtkWidget* autor = gtk_label_new(nullptr);
    gtk_widget_set_name(autor, "conversa-autor");
    gtk_style_context_add_class(gtk_widget_get_style_context(autor), "conversa-autor");
    const std::string texto = o.daIa ? o.nome + " ✦" : o.nome;
    std::string cor;
    if (o.daIa) {
      cor = "#3584E4";
    } else {
      const std::string chave = o.idDaCor.empty() ? o.nome : o.idDaCor;
      if (o.corDoAutor) {
        char b[8];
        std::snprintf(b, sizeof b, "#%06X", o.corDoAutor(chave) & 0xFFFFFF);
        cor = b;
      } else {
        // The colour of the author's avatar.
        cor = corDe(chave).hex();
      }
    }
    gchar* m = g_markup_printf_escaped("<span foreground=\"%s\">%s</span>", cor.c_str(), texto.c_str());
    gtk_label_set_markup(GTK_LABEL(autor), m);
    g_free(m);
    gtk_label_set_xalign(GTK_LABEL(autor), 0);
    gtk_label_set_ellipsize(GTK_LABEL(autor), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(balao), autor, FALSE, FALSE, 0);
  }
  if (o.conteudo) gtk_box_pack_start(GTK_BOX(balao), o.conteudo, FALSE, FALSE, 0);
  if (o.rodape) {
    // Under the body, flush right: the time never shares a line with the text.
    gtk_widget_set_halign(o.rodape, GTK_ALIGN_END);
    gtk_box_pack_start(GTK_BOX(balao), o.rodape, FALSE, FALSE, 0);
  }

  // The hooks sit on an event box around the bubble, in the capture phase,
  // so a text inside opens the bubble's actions rather than its own menu.
  GtkWidget* toque = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(toque), FALSE);
  gtk_widget_set_name(toque, "conversa-balao-acoes");
  gtk_style_context_add_class(gtk_widget_get_style_context(toque), "conversa-balao-toque");
  gtk_container_add(GTK_CONTAINER(toque), balao);
  if (!o.abrirAcoesNoPonto && o.aoSegurar)
    o.abrirAcoesNoPonto = [f = std::move(o.aoSegurar)](largura::Ponto) { f(); };
  auto* g = new Ganchos{std::move(o.abrirAcoesNoPonto), std::move(o.aoClicarComDireito)};
  g_object_set_data_full(G_OBJECT(toque), "ganchos-do-balao", g, [](gpointer d) { delete static_cast<Ganchos*>(d); });
  if (g->abrir || g->direito) {
    gtk_widget_set_can_focus(toque, TRUE);
    GtkGesture* longo = gtk_gesture_long_press_new(toque);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(longo), GTK_PHASE_CAPTURE);
    g_object_set_data_full(G_OBJECT(toque), "gesto-longo", longo, g_object_unref);
    g_signal_connect(longo, "pressed", G_CALLBACK(+[](GtkGestureLongPress* gl, double x, double y, gpointer d) {
                       auto* gs = static_cast<Ganchos*>(d);
                       GtkWidget* w = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gl));
                       gtk_gesture_set_state(GTK_GESTURE(gl), GTK_EVENT_SEQUENCE_CLAIMED);
                       if (gs->abrir) gs->abrir(noTopo(w, x, y));
                     }),
                     g);
    GtkGesture* direito = gtk_gesture_multi_press_new(toque);
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(direito), GDK_BUTTON_SECONDARY);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(direito), GTK_PHASE_CAPTURE);
    g_object_set_data_full(G_OBJECT(toque), "gesto-direito", direito, g_object_unref);
    g_signal_connect(direito, "pressed", G_CALLBACK(+[](GtkGestureMultiPress* gm, int, double x, double y, gpointer d) {
                       auto* gs = static_cast<Ganchos*>(d);
                       GtkWidget* w = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(gm));
                       if (naParteComMenuProprio(w)) {
                         gtk_gesture_set_state(GTK_GESTURE(gm), GTK_EVENT_SEQUENCE_DENIED);
                         return;
                       }
                       gtk_gesture_set_state(GTK_GESTURE(gm), GTK_EVENT_SEQUENCE_CLAIMED);
                       auto f = gs->direito ? gs->direito : gs->abrir;
                       if (f) f(noTopo(w, x, y));
                     }),
                     g);
    // The menu key opens the actions at the bubble's corner.
    g_signal_connect(toque, "popup-menu", G_CALLBACK(+[](GtkWidget* w, gpointer d) -> gboolean {
                       auto* gs = static_cast<Ganchos*>(d);
                       auto f = gs->abrir ? gs->abrir : gs->direito;
                       if (!f) return FALSE;
                       f(noTopo(w, 12, 12));
                       return TRUE;
                     }),
                     g);
  }

  GtkWidget* fila = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 7);
  GtkWidget* slot = nullptr;
  if (o.foto) {
    slot = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_size_request(slot, 28, 28);
    gtk_widget_set_valign(slot, GTK_ALIGN_START);
    if (o.inicioDoBloco) {
      gtk_box_pack_start(GTK_BOX(slot), o.foto, FALSE, FALSE, 0);
    } else {
      g_object_ref_sink(o.foto);
      g_object_unref(o.foto);
    }
  }
  if (slot && !o.minha) gtk_box_pack_start(GTK_BOX(fila), slot, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(fila), toque, TRUE, TRUE, 0);
  if (slot && o.minha) gtk_box_pack_start(GTK_BOX(fila), slot, FALSE, FALSE, 0);

  auto* linha = static_cast<ZereziLinhaDoBalao*>(g_object_new(zerezi_linha_do_balao_get_type(), nullptr));
  linha->minha = o.minha;
  linha->comFoto = o.foto != nullptr;
  if (o.inicioDoBloco) linha->balao = balao;
  gtk_container_add(GTK_CONTAINER(linha), fila);
  GtkWidget* w = GTK_WIDGET(linha);
  gtk_widget_set_margin_bottom(w, 1);
  gtk_widget_set_margin_top(w, o.inicioDoBloco ? 7 : 2);
  gtk_widget_show_all(w);
  return w;
}

} // namespace zerezi
