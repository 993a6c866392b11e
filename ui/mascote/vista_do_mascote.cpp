#include "ui/mascote/vista_do_mascote.hpp"

#include <gtk/gtk.h>

#include <stdexcept>

#include "motor/vista.hpp"

namespace zerezi {

namespace vista_do_mascote_privado {

GtkWindow* janelaDe(GtkWidget* vista) {
  GtkWidget* topo = vista ? gtk_widget_get_toplevel(vista) : nullptr;
  if (!topo || !GTK_IS_WINDOW(topo)) throw std::runtime_error("the mascot view is not in a window");
  return GTK_WINDOW(topo);
}

} // namespace vista_do_mascote_privado

void prepararJanelaDoMascote(GtkWidget* vista, const std::function<void(const std::string&)>& passo) {
  GtkWindow* janela = vista_do_mascote_privado::janelaDe(vista);
  passo("iniciar");
  gtk_window_set_decorated(janela, FALSE);
  passo("semMoldura");
  if (motor::vista::eVista(vista) && !motor::vista::definirCorDeFundo(vista, "rgba(0,0,0,0)"))
    throw std::runtime_error("the engine view refused a transparent background");
  passo("fundoTransparente");
  gtk_window_set_keep_above(janela, TRUE);
  passo("sempreNoTopo");
  gtk_window_set_skip_taskbar_hint(janela, TRUE);
  gtk_window_set_skip_pager_hint(janela, TRUE);
  passo("foraDaBarraDeTarefas");
  // Shadows are the compositor's business here.
  passo("sombra");

  const int largura = static_cast<int>(mascote_desktop::kLargura);
  const int altura = static_cast<int>(mascote_desktop::kAltura);
  gtk_widget_set_size_request(vista, largura, altura);
  gtk_window_resize(janela, largura, altura);
  passo("tamanho");
  GdkGeometry g{};
  g.min_width = g.max_width = largura;
  g.min_height = g.max_height = altura;
  gtk_window_set_geometry_hints(janela, nullptr, &g, GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  passo("tamanhoMinimoEMaximo");
  gtk_window_set_resizable(janela, FALSE);
  passo("naoRedimensionavel");
}

mascote_desktop::Area areaVisivelDoMascote(GtkWidget* vista) {
  GdkDisplay* exibicao = vista ? gtk_widget_get_display(vista) : gdk_display_get_default();
  if (!exibicao) return {};
  GdkMonitor* monitor = gdk_display_get_primary_monitor(exibicao);
  if (!monitor) monitor = gdk_display_get_monitor(exibicao, 0);
  if (!monitor) return {};
  GdkRectangle r{};
  gdk_monitor_get_workarea(monitor, &r);
  if (r.width <= 0 || r.height <= 0) gdk_monitor_get_geometry(monitor, &r);
  return {double(r.x), double(r.y), double(r.width), double(r.height)};
}

void moverJanelaDoMascote(GtkWidget* vista, double x, double y) {
  gtk_window_move(vista_do_mascote_privado::janelaDe(vista), static_cast<int>(x), static_cast<int>(y));
}

} // namespace zerezi
