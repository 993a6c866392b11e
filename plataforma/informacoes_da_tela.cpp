// The displays of the view's screen: geometry, work area, scale, primary.
#include <gtk/gtk.h>

#include <memory>

#include "motor/canal.hpp"
#include "motor/vista.hpp"
#include "plataforma/apoio_dos_plugins.hpp"
#include "plataforma/plugins.hpp"

namespace plataforma {

namespace {

namespace apoio = plataforma::apoio;

motor::Valor telasDe(GdkDisplay* display) {
  motor::Lista lista;
  if (!display) return lista;
  int n = gdk_display_get_n_monitors(display);
  GdkMonitor* principal = gdk_display_get_primary_monitor(display);
  for (int i = 0; i < n; ++i) {
    GdkMonitor* m = gdk_display_get_monitor(display, i);
    if (!m) continue;
    GdkRectangle g, t;
    gdk_monitor_get_geometry(m, &g);
    gdk_monitor_get_workarea(m, &t);
    motor::Mapa tela{
        {"area", apoio::retangulo(g.x, g.y, g.width, g.height)},
        {"escala", static_cast<double>(gdk_monitor_get_scale_factor(m))},
        // Without a primary one, the first display stands for it.
        {"principal", principal ? m == principal : i == 0},
    };
    if (t.width > 0 && t.height > 0) tela["areaVisivel"] = apoio::retangulo(t.x, t.y, t.width, t.height);
    if (const char* modelo = gdk_monitor_get_model(m)) tela["nome"] = std::string(modelo);
    lista.push_back(std::move(tela));
  }
  return lista;
}

} // namespace

void registrarInformacoesDaTela(const motor::Registrador& registrador) {
  auto canal = std::make_unique<motor::CanalDeMetodo>(registrador.mensageiro(), canalDoPlugin(registrador.nome()));
  GtkWidget* vista = registrador.vista();
  canal->definirTratador([vista](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
    if (c.metodo != "telas") {
      r.naoImplementado();
      return;
    }
    r.sucesso(telasDe(gtk_widget_get_display(vista)));
  });
  apoio::anexarAVista(vista, "zerezi-plugin-" + registrador.nome(), std::move(canal));
}

} // namespace plataforma
