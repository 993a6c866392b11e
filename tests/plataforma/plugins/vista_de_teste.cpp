#include "tests/plataforma/plugins/vista_de_teste.hpp"

#include <gio/gio.h>

#include "app/desktop/bandeja.hpp"
#include "app/desktop/notificacoes.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "app/janela/gerenciador_de_janelas.hpp"
#include "motor/vista.hpp"
#include "plataforma/plugins.hpp"
#include "tests/comum/laco.hpp"

namespace teste {

namespace {
void entradaVazia(motor::Aplicativo* app) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_size_request(caixa, 200, 150);
  gtk_widget_show(caixa);
  gtk_container_add(GTK_CONTAINER(app->conteudo()), caixa);
}
} // namespace

VistaDeTeste::VistaDeTeste(bool mostrar) {
  janela_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_add_weak_pointer(G_OBJECT(janela_), reinterpret_cast<gpointer*>(&janela_));
  gtk_window_set_title(GTK_WINDOW(janela_), "varnoque_zu");
  gtk_window_set_default_size(GTK_WINDOW(janela_), 640, 480);
  vista_ = motor::vista::criar(motor::Projeto(entradaVazia));
  gtk_widget_show(vista_);
  gtk_container_add(GTK_CONTAINER(janela_), vista_);
  gtk_widget_realize(vista_);
  fl_register_plugins(vista_);
  motor::Mensageiro m = mensageiroDoApp();
  zerezi::GerenciadorDeJanelas::instance().usarMensageiro(m);
  zerezi::Bandeja::instance().usarMensageiro(m);
  zerezi::Notificacoes::instance().usarMensageiro(m);
  zerezi::AberturaDeUrls::instance().usarMensageiro(m);
  if (mostrar) {
    gtk_widget_show(janela_);
    esperarAte([this] { return gtk_widget_get_mapped(janela_); });
    girar(std::chrono::milliseconds(100));
  }
}

VistaDeTeste::~VistaDeTeste() {
  if (janela_) gtk_widget_destroy(janela_);
  girar(std::chrono::milliseconds(20));
}

motor::Mensageiro VistaDeTeste::mensageiroDoApp() const { return motor::vista::mensageiroDoApp(vista_); }

} // namespace teste
