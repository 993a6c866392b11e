// Opening web and mail addresses, and local files the module has checked,
// in the desktop's default handler.
#include "plataforma/abertura_de_urls.hpp"

#include <gtk/gtk.h>
#include <sys/stat.h>

#include <memory>
#include <optional>

#include "motor/canal.hpp"
#include "motor/vista.hpp"
#include "plataforma/apoio_dos_plugins.hpp"
#include "plataforma/plugins.hpp"

namespace plataforma {

bool urlPodeSerAberta(const std::string& url) {
  if (url.empty() || url.size() > 8192) return false;
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f || c == ' ') return false;
  }
  GError* erro = nullptr;
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, &erro);
  if (!uri) {
    g_clear_error(&erro);
    return false;
  }
  gchar* minusc = g_ascii_strdown(g_uri_get_scheme(uri), -1);
  std::string esquema = minusc;
  g_free(minusc);
  const char* host = g_uri_get_host(uri);
  bool ok = false;
  if (esquema == "http" || esquema == "https") {
    ok = host && *host;
  } else if (esquema == "mailto") {
    ok = *g_uri_get_path(uri) != '\0' || g_uri_get_query(uri);
  }
  g_uri_unref(uri);
  return ok;
}

bool arquivoPodeSerAberto(const std::string& caminho) {
  // The module checks the name and the first bytes; here, again, what can
  // run by being opened at all: anything but a plain file, or an execute bit.
  struct stat st{};
  return !caminho.empty() && g_path_is_absolute(caminho.c_str()) && ::stat(caminho.c_str(), &st) == 0 &&
         S_ISREG(st.st_mode) && !(st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
}

namespace {

struct Abertura {
  motor::RespostaPendente resposta;
};

void aoAbrir(GObject*, GAsyncResult* res, gpointer d) {
  std::unique_ptr<Abertura> a(static_cast<Abertura*>(d));
  GError* erro = nullptr;
  if (g_app_info_launch_default_for_uri_finish(res, &erro)) {
    a->resposta.sucesso(true);
  } else {
    a->resposta.erro("abertura_falhou", erro ? erro->message : "no handler for this address");
    g_clear_error(&erro);
  }
}

} // namespace

void registrarAberturaDeUrls(const motor::Registrador& registrador) {
  auto canal = std::make_unique<motor::CanalDeMetodo>(registrador.mensageiro(), canalDoPlugin(registrador.nome()));
  GtkWidget* vista = registrador.vista();
  canal->definirTratador([vista](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
    std::optional<std::string> url;
    if (c.metodo == "abrir") {
      url = apoio::texto(c.argumento, "url");
      if (!url || !urlPodeSerAberta(*url)) {
        r.erro("url_invalida", "only http, https and mailto addresses are opened");
        return;
      }
    } else if (c.metodo == "abrirArquivo") {
      auto caminho = apoio::texto(c.argumento, "caminho");
      gchar* uri = caminho && arquivoPodeSerAberto(*caminho) ? g_filename_to_uri(caminho->c_str(), nullptr, nullptr)
                                                             : nullptr;
      if (!uri) {
        r.erro("arquivo_recusado", "only plain files without an execute bit are opened");
        return;
      }
      url = uri;
      g_free(uri);
    } else {
      r.naoImplementado();
      return;
    }
    GdkAppLaunchContext* contexto = gdk_display_get_app_launch_context(gtk_widget_get_display(vista));
    gdk_app_launch_context_set_timestamp(contexto, gtk_get_current_event_time());
    g_app_info_launch_default_for_uri_async(url->c_str(), G_APP_LAUNCH_CONTEXT(contexto), nullptr, aoAbrir,
                                            new Abertura{std::move(r)});
    g_object_unref(contexto);
  });
  apoio::anexarAVista(vista, "zerezi-plugin-" + registrador.nome(), std::move(canal));
}

} // namespace plataforma
