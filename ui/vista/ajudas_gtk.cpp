#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/texto_da_vista.hpp"

#include <gtk/gtk.h>

#include <algorithm>

namespace zerezi::gtk {

void aoClicar(GtkWidget* botao, std::function<void()> f) {
  auto* c = new std::function<void()>(std::move(f));
  g_signal_connect_data(
      botao, "clicked", G_CALLBACK(+[](GtkWidget*, gpointer d) { (*static_cast<std::function<void()>*>(d))(); }), c,
      [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); }, static_cast<GConnectFlags>(0));
}

void definirTexto(GtkWidget* rotulo, const std::string& texto) {
  if (texto != gtk_label_get_text(GTK_LABEL(rotulo))) gtk_label_set_text(GTK_LABEL(rotulo), texto.c_str());
}

void esvaziar(GtkWidget* caixa) {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(caixa));
  for (GList* l = filhos; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(filhos);
}

void mudarDeLugar(GtkWidget* filho, GtkWidget* lugar) {
  GtkWidget* pai = gtk_widget_get_parent(filho);
  if (pai == lugar) return;
  g_object_ref(filho);
  if (pai) gtk_container_remove(GTK_CONTAINER(pai), filho);
  gtk_box_pack_start(GTK_BOX(lugar), filho, TRUE, TRUE, 0);
  g_object_unref(filho);
}

std::string textoDoCampo(GtkWidget* campo) {
  if (GTK_IS_ENTRY(campo)) return gtk_entry_get_text(GTK_ENTRY(campo));
  return textoDaVista(campo);
}

GtkWidget* giroDeCarregamento(const char* nome, const char* nomeAcessivel) {
  GtkWidget* giro = gtk_spinner_new();
  gtk_widget_set_name(giro, nome);
  gtk_spinner_start(GTK_SPINNER(giro));
  gtk_widget_set_size_request(giro, 32, 32);
  if (nomeAcessivel) atk_object_set_name(gtk_widget_get_accessible(giro), nomeAcessivel);
  return giro;
}

void dicaQueQuebra(GtkWidget* w, const std::string& texto) {
  gtk_widget_set_tooltip_text(w, texto.c_str());
  if (g_object_get_data(G_OBJECT(w), "zerezi-dica-que-quebra")) return;
  g_object_set_data(G_OBJECT(w), "zerezi-dica-que-quebra", GINT_TO_POINTER(1));
  g_signal_connect(w, "query-tooltip", G_CALLBACK(+[](GtkWidget* alvo, gint, gint, gboolean, GtkTooltip* dica, gpointer) -> gboolean {
                     gchar* inteiro = gtk_widget_get_tooltip_text(alvo);
                     if (!inteiro) return FALSE;
                     GtkWidget* r = gtk_label_new(inteiro);
                     g_free(inteiro);
                     gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
                     gtk_label_set_line_wrap_mode(GTK_LABEL(r), PANGO_WRAP_WORD_CHAR);
                     gtk_label_set_max_width_chars(GTK_LABEL(r), 70);
                     gtk_label_set_xalign(GTK_LABEL(r), 0);
                     gtk_widget_show(r);
                     gtk_tooltip_set_custom(dica, r);
                     return TRUE;
                   }),
                   nullptr);
}

GtkWidget* botaoDeIcone(const char* icone, const char* nome, const char* dica) {
  GtkWidget* b = gtk_button_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_name(b, nome);
  gtk_widget_set_tooltip_text(b, dica);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  atk_object_set_name(gtk_widget_get_accessible(b), dica);
  return b;
}

GtkWidget* botaoDeLinha(const char* nome, const char* icone, const std::string& texto, GtkWidget** rotulo) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, nome);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_box_pack_start(GTK_BOX(linha), r, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(b), linha);
  if (rotulo) *rotulo = r;
  return b;
}

void mostrarDiaNoCalendario(GtkWidget* calendario, int ano, int mes, int dia) {
  GtkCalendar* c = GTK_CALENDAR(calendario);
  gtk_calendar_select_day(c, 1);
  gtk_calendar_select_month(c, static_cast<guint>(mes - 1), static_cast<guint>(ano));
  gtk_calendar_select_day(c, static_cast<guint>(dia));
}

bool instalarCss(const char* css, int acimaDoAplicativo) {
  GdkScreen* tela = gdk_screen_get_default();
  if (!tela) return false;
  GtkCssProvider* p = gtk_css_provider_new();
  gtk_css_provider_load_from_data(p, css, -1, nullptr);
  gtk_style_context_add_provider_for_screen(tela, GTK_STYLE_PROVIDER(p),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + acimaDoAplicativo);
  g_object_unref(p);
  return true;
}

bool temaEscuro() {
  GtkSettings* s = gtk_settings_get_default();
  gboolean escuro = FALSE;
  if (s) g_object_get(s, "gtk-application-prefer-dark-theme", &escuro, nullptr);
  return escuro;
}

bool textoClaro(GtkWidget* w) {
  GtkStyleContext* e = gtk_widget_get_style_context(w);
  GdkRGBA c;
  gtk_style_context_get_color(e, gtk_style_context_get_state(e), &c);
  return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue > 0.5;
}

void retanguloArredondado(cairo_t* cr, double x, double y, double l, double a, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + l - r, y + r, r, -G_PI / 2, 0);
  cairo_arc(cr, x + l - r, y + a - r, r, 0, G_PI / 2);
  cairo_arc(cr, x + r, y + a - r, r, G_PI / 2, G_PI);
  cairo_arc(cr, x + r, y + r, r, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr);
}

void pintarCobrindo(cairo_t* cr, GdkPixbuf* imagem, double l, double a) {
  const double w = gdk_pixbuf_get_width(imagem);
  const double h = gdk_pixbuf_get_height(imagem);
  if (w <= 0 || h <= 0 || l <= 0 || a <= 0) return;
  const double s = std::max(l / w, a / h);
  cairo_save(cr);
  cairo_translate(cr, (l - w * s) / 2, (a - h * s) / 2);
  cairo_scale(cr, s, s);
  gdk_cairo_set_source_pixbuf(cr, imagem, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

GtkWidget* colunaRolavelCentrada(GtkWidget* caixa, int espacamento, int larguraMinima) {
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_box_pack_start(GTK_BOX(caixa), rolagem, TRUE, TRUE, 0);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, espacamento);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);
  gtk_widget_set_size_request(coluna, larguraMinima, -1);
  GtkWidget* miolo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_set_center_widget(GTK_BOX(miolo), coluna);
  gtk_container_add(GTK_CONTAINER(rolagem), miolo);
  return coluna;
}

namespace {

void pedirDeNovo(GtkWidget* w) {
  g_object_set_data(G_OBJECT(w), "zerezi-pedir-de-novo", nullptr);
  if (!gtk_widget_in_destruction(w)) gtk_widget_queue_resize(w);
}

// The views to ask again, per frame clock, asked after the window's own
// layout in the same phase: the clock lays out again before it paints, so
// the new height costs no frame of its own.
constexpr const char* kPedidosDoQuadro = "zerezi-alturas-a-pedir";

void aoFimDoLayout(GdkFrameClock* relogio, gpointer) {
  auto* fila = static_cast<GPtrArray*>(g_object_steal_data(G_OBJECT(relogio), kPedidosDoQuadro));
  if (!fila) return;
  for (guint i = 0; i < fila->len; ++i) pedirDeNovo(GTK_WIDGET(g_ptr_array_index(fila, i)));
  g_ptr_array_unref(fila);
}

void pedirNoQuadro(GtkWidget* w) {
  GdkFrameClock* relogio = gtk_widget_get_frame_clock(w);
  if (!relogio) {
    g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        +[](gpointer d) -> gboolean {
          pedirDeNovo(GTK_WIDGET(d));
          return G_SOURCE_REMOVE;
        },
        g_object_ref(w), g_object_unref);
    return;
  }
  if (!g_object_get_data(G_OBJECT(relogio), "zerezi-ouve-o-layout")) {
    g_object_set_data(G_OBJECT(relogio), "zerezi-ouve-o-layout", GINT_TO_POINTER(1));
    g_signal_connect_after(relogio, "layout", G_CALLBACK(aoFimDoLayout), nullptr);
  }
  auto* fila = static_cast<GPtrArray*>(g_object_get_data(G_OBJECT(relogio), kPedidosDoQuadro));
  if (!fila) {
    fila = g_ptr_array_new_with_free_func(g_object_unref);
    g_object_set_data_full(G_OBJECT(relogio), kPedidosDoQuadro, fila, (GDestroyNotify)g_ptr_array_unref);
  }
  g_ptr_array_add(fila, g_object_ref(w));
  gdk_frame_clock_request_phase(relogio, GDK_FRAME_CLOCK_PHASE_LAYOUT);
}

} // namespace

void alturaDoTextoEmDia(GtkWidget* vistaDeTexto) {
  // Outside a style pass the view takes its whole style again, font included.
  g_signal_emit_by_name(vistaDeTexto, "style-updated");
  auto aoAlocar = +[](GtkWidget* w, GdkRectangle* a, gpointer) {
    int pedida = 0;
    gtk_widget_get_preferred_height_for_width(w, a->width, &pedida, nullptr);
    // Once per new height: a parent may give more than asked on purpose.
    const int antes = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "zerezi-altura-pedida"));
    if (pedida == a->height || pedida + 1 == antes) return;
    g_object_set_data(G_OBJECT(w), "zerezi-altura-pedida", GINT_TO_POINTER(pedida + 1));
    if (g_object_get_data(G_OBJECT(w), "zerezi-pedir-de-novo")) return;
    g_object_set_data(G_OBJECT(w), "zerezi-pedir-de-novo", GINT_TO_POINTER(1));
    pedirNoQuadro(w);
  };
  g_signal_connect_after(vistaDeTexto, "size-allocate", G_CALLBACK(aoAlocar), nullptr);
}

void marcarQueSegueOFim(GtkWidget* rolagem, bool segue) {
  g_object_set_data(G_OBJECT(rolagem), "zerezi-segue-o-fim", GINT_TO_POINTER(segue ? 1 : 0));
}

bool segueOFim(GtkWidget* rolagem) { return g_object_get_data(G_OBJECT(rolagem), "zerezi-segue-o-fim") != nullptr; }

} // namespace zerezi::gtk
