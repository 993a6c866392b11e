#include "tests/ui/menus/janela_de_menus.hpp"

#include <chrono>

#include "tests/comum/laco.hpp"

using namespace std::chrono_literals;

namespace teste {

JanelaDeMenus::JanelaDeMenus(int largura, int altura) {
  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), largura, altura);
  alvo = gtk_event_box_new();
  gtk_widget_set_name(alvo, "alvo");
  caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(alvo), caixa);
  gtk_container_add(GTK_CONTAINER(janela), alvo);
  g_signal_connect(alvo, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer d) -> gboolean {
                     static_cast<JanelaDeMenus*>(d)->pressoes.push_back({e->button, e->x, e->y});
                     return TRUE;
                   }),
                   this);
  gtk_widget_show_all(janela);
  esperarAte([this, largura] { return gtk_widget_get_mapped(alvo) && gtk_widget_get_allocated_width(alvo) == largura; }, 2000ms);
  girar(20ms);
}

JanelaDeMenus::~JanelaDeMenus() {
  gtk_widget_destroy(janela);
  girar(5ms);
}

zerezi::largura::Ponto JanelaDeMenus::naTela(double x, double y) const {
  int ox = 0, oy = 0;
  gdk_window_get_origin(gtk_widget_get_window(janela), &ox, &oy);
  return {ox + x, oy + y};
}

void JanelaDeMenus::clicar(double x, double y, guint botao) const {
  const auto p = naTela(x, y);
  GdkDevice* d = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  for (GdkEventType tipo : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* e = gdk_event_new(tipo);
    e->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(alvo)));
    e->button.send_event = TRUE;
    // A real time: a menu ignores the first release that comes too soon after it opened.
    e->button.time = guint32(g_get_monotonic_time() / 1000);
    e->button.x = x;
    e->button.y = y;
    e->button.x_root = p.x;
    e->button.y_root = p.y;
    e->button.button = botao;
    gdk_event_set_device(e, d);
    gtk_main_do_event(e);
    gdk_event_free(e);
  }
}

GtkWidget* menuDe(GtkWidget* w) {
  for (GList* l = gtk_menu_get_for_attach_widget(w); l; l = l->next)
    if (gtk_widget_get_mapped(GTK_WIDGET(l->data))) return GTK_WIDGET(l->data);
  return nullptr;
}

std::vector<GtkWidget*> filhosDe(GtkWidget* menu) {
  std::vector<GtkWidget*> r;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* l = filhos; l; l = l->next) r.push_back(GTK_WIDGET(l->data));
  g_list_free(filhos);
  return r;
}

} // namespace teste
