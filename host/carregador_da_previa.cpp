#include "host/carregador_da_previa.hpp"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include <optional>

#include "motor/canal.hpp"
#include "motor/vista.hpp"

namespace {

using EntradaDaPrevia = void (*)(GtkWidget* vista, GtkWindow* janela);

constexpr const char* kCanal = "varnoque.zu/previa_linux";
constexpr const char* kChaveDaAlternativa = "zerezi-previa-alternativa";

std::optional<std::string> pastaDoExecutavelAtual() {
  GError* erro = nullptr;
  gchar* caminho = g_file_read_link("/proc/self/exe", &erro);
  if (!caminho) {
    g_message("preview plug-in not loaded: %s", erro->message);
    g_error_free(erro);
    return std::nullopt;
  }
  gchar* pasta = g_path_get_dirname(caminho);
  std::string resultado = pasta;
  g_free(pasta);
  g_free(caminho);
  return resultado;
}

// The library is never closed: the windows and channels it made live on.
EntradaDaPrevia abrirPlugin(const std::string& pastaDoExecutavel) {
  std::string caminho = pastaDoExecutavel + "/lib/libzerezi_previa_linux.so";
  void* biblioteca = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!biblioteca) {
    g_message("preview plug-in not loaded: %s", dlerror());
    return nullptr;
  }
  void* simbolo = dlsym(biblioteca, "zerezi_registrar_previa_linux");
  if (!simbolo) {
    g_message("preview plug-in %s has no entry", caminho.c_str());
    return nullptr;
  }
  return reinterpret_cast<EntradaDaPrevia>(simbolo);
}

// What the application hears when the preview window cannot exist, so it
// can send the page to the browser instead.
void registrarAlternativa(GtkWidget* vista, GtkWindow* janela) {
  auto* canal = new motor::CanalDeMetodo(motor::vista::mensageiro(vista), kCanal);
  canal->definirTratador([](motor::ChamadaDeMetodo chamada, motor::RespostaPendente resposta) {
    if (chamada.metodo == "fechar")
      resposta.sucesso();
    else if (chamada.metodo == "estado")
      resposta.sucesso(motor::Mapa{{"aberta", false}, {"erro", "webkit_indisponivel"}});
    else
      resposta.erro("webkit_indisponivel", "WebKitGTK unavailable");
  });
  g_object_set_data_full(G_OBJECT(janela), kChaveDaAlternativa, canal,
                         [](gpointer c) { delete static_cast<motor::CanalDeMetodo*>(c); });
}

void registrar(GtkWidget* vista, GtkWindow* janela, EntradaDaPrevia entrada) {
  g_return_if_fail(motor::vista::eVista(vista));
  g_return_if_fail(GTK_IS_WINDOW(janela));
  if (entrada)
    entrada(vista, janela);
  else
    registrarAlternativa(vista, janela);
}

} // namespace

void carregar_previa_ou_alternativa(GtkWidget* vista, GtkWindow* janela) {
  static const EntradaDaPrevia entrada = []() -> EntradaDaPrevia {
    std::optional<std::string> pasta = pastaDoExecutavelAtual();
    return pasta ? abrirPlugin(*pasta) : nullptr;
  }();
  registrar(vista, janela, entrada);
}

void carregar_previa_ou_alternativa(GtkWidget* vista, GtkWindow* janela, const std::string& pastaDoExecutavel) {
  registrar(vista, janela, abrirPlugin(pastaDoExecutavel));
}
