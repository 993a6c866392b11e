#include "host/aplicacao.hpp"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <string>
#include <vector>

#include "host/avisos_com_foto.hpp"
#include "host/canal_dazudir_janela.hpp"
#include "host/canal_deep_links.hpp"
#include "host/canal_midias.hpp"
#include "host/carregador_da_previa.hpp"
#include "host/links_de_fora.hpp"
#include "host/modo_da_janela.hpp"
#include "motor/vista.hpp"
#include "plataforma/plugins.hpp"

struct _MyApplication {
  GtkApplication parent_instance;
  // Every argument after the program name, NULL-terminated.
  char** argumentos;
  motor::EntradaDoApp entrada;
};

G_DEFINE_TYPE(MyApplication, my_application, GTK_TYPE_APPLICATION)

namespace {

std::vector<std::string> argumentosDe(MyApplication* self) {
  std::vector<std::string> v;
  for (char** a = self->argumentos; a && *a; ++a) v.emplace_back(*a);
  return v;
}

host::Exibicao exibicaoDe(GdkScreen* tela, const char** gerenciador) {
  *gerenciador = nullptr;
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_SCREEN(tela)) {
    *gerenciador = gdk_x11_screen_get_window_manager_name(tela);
    return host::Exibicao::x11;
  }
#else
  (void)tela;
#endif
  return host::Exibicao::outra;
}

void first_frame_cb(GtkWidget* vista, gpointer dados) {
  auto* self = MY_APPLICATION(dados);
  // A window started in the background waits until the module shows it.
  if (host::modoDaJanela(argumentosDe(self)).segundoPlano) return;
  gtk_widget_show(gtk_widget_get_toplevel(vista));
}

} // namespace

static void my_application_activate(GApplication* application) {
  auto* self = MY_APPLICATION(application);
  GtkWindow* janela = GTK_WINDOW(gtk_application_window_new(GTK_APPLICATION(application)));
  auto args = argumentosDe(self);
  host::ModoDaJanela modo = host::modoDaJanela(args);

  const char* gerenciador = nullptr;
  host::Exibicao exibicao = exibicaoDe(gtk_window_get_screen(janela), &gerenciador);
  if (host::usarBarraDeTitulo(exibicao, gerenciador, modo.mascote)) {
    GtkHeaderBar* barra = GTK_HEADER_BAR(gtk_header_bar_new());
    gtk_widget_show(GTK_WIDGET(barra));
    gtk_header_bar_set_title(barra, host::kTituloDaJanela);
    gtk_header_bar_set_show_close_button(barra, TRUE);
    gtk_window_set_titlebar(janela, GTK_WIDGET(barra));
    gtk_window_set_default_size(janela, 1280, 720);
  } else {
    gtk_window_set_title(janela, host::kTituloDaJanela);
    if (modo.mascote) {
      GdkScreen* tela = gtk_window_get_screen(janela);
      if (GdkVisual* rgba = gdk_screen_get_rgba_visual(tela)) gtk_widget_set_visual(GTK_WIDGET(janela), rgba);
      gtk_widget_set_app_paintable(GTK_WIDGET(janela), TRUE);
      gtk_window_set_decorated(janela, FALSE);
      gtk_window_set_keep_above(janela, TRUE);
      gtk_window_set_accept_focus(janela, FALSE);
      gtk_window_set_focus_on_map(janela, FALSE);
      gtk_window_set_skip_taskbar_hint(janela, TRUE);
      gtk_window_set_skip_pager_hint(janela, TRUE);
      gtk_window_set_resizable(janela, FALSE);
      gtk_window_set_default_size(janela, 168, 200);
    } else {
      gtk_window_set_default_size(janela, 1280, 720);
    }
  }

  motor::Projeto projeto(self->entrada);
  projeto.definirArgumentosDeEntrada(args);
  GtkWidget* vista = motor::vista::criar(std::move(projeto));
  motor::vista::definirCorDeFundo(vista, modo.mascote ? "rgba(0,0,0,0)" : "#000000");
  if (modo.mascote) gtk_widget_set_size_request(vista, 168, 200);
  gtk_widget_show(vista);
  gtk_container_add(GTK_CONTAINER(janela), vista);
  g_signal_connect(vista, "primeiro-quadro", G_CALLBACK(first_frame_cb), self);
  gtk_widget_realize(vista);

  fl_register_plugins(vista);

  if (!modo.mascote && !modo.mensagens) {
    carregar_previa_ou_alternativa(vista, janela);
    host::registrar_avisos_com_foto(motor::vista::mensageiro(vista), G_OBJECT(vista));
  }

  host::registrarCanalMidias(vista);
  host::registrarCanalDeepLinks(vista);
  if (host::janelaPrincipal(args)) host::receberLinksDeFora(janela, vista);

  if (modo.mascote) {
    // Every click passes through until the module sets a region.
    host::definirRegiaoDeEntrada(janela, {});
    host::registrarCanalDazudirJanela(vista, janela);
  } else {
    gtk_widget_grab_focus(vista);
  }
}

static gboolean my_application_local_command_line(GApplication* application, gchar*** arguments,
                                                  int* exit_status) {
  auto* self = MY_APPLICATION(application);
  g_strfreev(self->argumentos);
  self->argumentos = g_strdupv(*arguments + ((*arguments)[0] ? 1 : 0));

  // A link for the main window already open goes to it; this start ends.
  const auto args = argumentosDe(self);
  if (host::janelaPrincipal(args) && host::entregarAJanelaAberta(host::linksDosArgumentos(args))) {
    *exit_status = 0;
    return TRUE;
  }

  g_autoptr(GError) erro = nullptr;
  if (!g_application_register(application, nullptr, &erro)) {
    g_warning("Failed to register: %s", erro->message);
    *exit_status = 1;
    return TRUE;
  }
  g_application_activate(application);
  *exit_status = 0;
  return TRUE;
}

static void my_application_dispose(GObject* object) {
  auto* self = MY_APPLICATION(object);
  g_clear_pointer(&self->argumentos, g_strfreev);
  G_OBJECT_CLASS(my_application_parent_class)->dispose(object);
}

static void my_application_class_init(MyApplicationClass* klass) {
  G_APPLICATION_CLASS(klass)->activate = my_application_activate;
  G_APPLICATION_CLASS(klass)->local_command_line = my_application_local_command_line;
  G_OBJECT_CLASS(klass)->dispose = my_application_dispose;
}

static void my_application_init(MyApplication* self) {
  self->argumentos = nullptr;
  self->entrada = nullptr;
}

namespace host {

MyApplication* my_application_new(motor::EntradaDoApp entrada) {
  g_set_prgname(kIdDaAplicacao);
  auto* app = MY_APPLICATION(g_object_new(my_application_get_type(), "application-id", kIdDaAplicacao, "flags",
                                          G_APPLICATION_NON_UNIQUE, nullptr));
  app->entrada = entrada;
  return app;
}

} // namespace host
