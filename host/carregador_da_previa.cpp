#include "host/carregador_da_previa.hpp"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include <functional>
#include <optional>

#include "motor/canal.hpp"
#include "motor/vista.hpp"

namespace {

using EntradaDaPrevia = void (*)(GtkWidget* vista, GtkWindow* janela);
using AtendimentoDaPrevia = void (*)(GtkWindow* janela, motor::ChamadaDeMetodo* chamada,
                                     motor::RespostaPendente* resposta);

constexpr const char* kCanal = "varnoque.zu/previa_linux";
constexpr const char* kChaveDaAlternativa = "zerezi-previa-alternativa";
constexpr const char* kChaveDoCarregamento = "zerezi-previa-carregamento";

// Both entries, or neither: a plug-in that cannot take the call that loaded it is not loaded.
struct Plugin {
  EntradaDaPrevia registrar = nullptr;
  AtendimentoDaPrevia atender = nullptr;
};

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
std::optional<Plugin> abrirPlugin(const std::string& pastaDoExecutavel) {
  std::string caminho = pastaDoExecutavel + "/lib/libzerezi_previa_linux.so";
  void* biblioteca = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!biblioteca) {
    g_message("preview plug-in not loaded: %s", dlerror());
    return std::nullopt;
  }
  Plugin plugin{reinterpret_cast<EntradaDaPrevia>(dlsym(biblioteca, "zerezi_registrar_previa_linux")),
                reinterpret_cast<AtendimentoDaPrevia>(dlsym(biblioteca, "zerezi_atender_previa_linux"))};
  if (!plugin.registrar || !plugin.atender) {
    g_message("preview plug-in %s has no entry", caminho.c_str());
    return std::nullopt;
  }
  return plugin;
}

// WebKitGTK and what it brings cost tens of megabytes, so the plug-in is
// opened on the first call of its channel, once per process.
std::optional<Plugin> pluginDoExecutavel() {
  static const std::optional<Plugin> plugin = []() -> std::optional<Plugin> {
    std::optional<std::string> pasta = pastaDoExecutavelAtual();
    return pasta ? abrirPlugin(*pasta) : std::nullopt;
  }();
  return plugin;
}

// What the application hears when the preview window cannot exist, so it
// can send the page to the browser instead.
void responderIndisponivel(const motor::ChamadaDeMetodo& chamada, motor::RespostaPendente resposta) {
  if (chamada.metodo == "fechar")
    resposta.sucesso();
  else if (chamada.metodo == "estado")
    resposta.sucesso(motor::Mapa{{"aberta", false}, {"erro", "webkit_indisponivel"}});
  else
    resposta.erro("webkit_indisponivel", "WebKitGTK unavailable");
}

void registrarAlternativa(GtkWidget* vista, GtkWindow* janela) {
  // The old channel goes before the new one installs its handler under the same name.
  g_object_set_data(G_OBJECT(janela), kChaveDaAlternativa, nullptr);
  auto* canal = new motor::CanalDeMetodo(motor::vista::mensageiro(vista), kCanal);
  canal->definirTratador([](motor::ChamadaDeMetodo chamada, motor::RespostaPendente resposta) {
    responderIndisponivel(chamada, std::move(resposta));
  });
  g_object_set_data_full(G_OBJECT(janela), kChaveDaAlternativa, canal,
                         [](gpointer c) { delete static_cast<motor::CanalDeMetodo*>(c); });
}

// As the plug-in does: nothing answers for a main window that has gone.
void aoDestruirJanela(GtkWidget* janela, gpointer) {
  g_object_set_data(G_OBJECT(janela), kChaveDoCarregamento, nullptr);
}

// Holds the channel until its first call, which opens the plug-in (or not) and
// is then answered by whichever registration took the channel, as every later call is.
void registrarCarregamento(GtkWidget* vista, GtkWindow* janela, std::function<std::optional<Plugin>()> abrir) {
  g_return_if_fail(motor::vista::eVista(vista));
  g_return_if_fail(GTK_IS_WINDOW(janela));
  g_object_set_data(G_OBJECT(janela), kChaveDoCarregamento, nullptr);
  auto* canal = new motor::CanalDeMetodo(motor::vista::mensageiro(vista), kCanal);
  canal->definirTratador([vista, janela, abrir = std::move(abrir)](motor::ChamadaDeMetodo chamada,
                                                                   motor::RespostaPendente resposta) {
    // The messenger runs a copy of this handler, so the channel may go here;
    // it goes first, so it cannot remove the handler of its successor.
    g_object_set_data(G_OBJECT(janela), kChaveDoCarregamento, nullptr);
    if (std::optional<Plugin> plugin = abrir()) {
      plugin->registrar(vista, janela);
      plugin->atender(janela, &chamada, &resposta);
    } else {
      registrarAlternativa(vista, janela);
      responderIndisponivel(chamada, std::move(resposta));
    }
  });
  g_object_set_data_full(G_OBJECT(janela), kChaveDoCarregamento, canal,
                         [](gpointer c) { delete static_cast<motor::CanalDeMetodo*>(c); });
  g_signal_handlers_disconnect_by_func(janela, reinterpret_cast<gpointer>(aoDestruirJanela), nullptr);
  g_signal_connect(janela, "destroy", G_CALLBACK(aoDestruirJanela), nullptr);
}

} // namespace

void carregar_previa_ou_alternativa(GtkWidget* vista, GtkWindow* janela) {
  registrarCarregamento(vista, janela, pluginDoExecutavel);
}

void carregar_previa_ou_alternativa(GtkWidget* vista, GtkWindow* janela, const std::string& pastaDoExecutavel) {
  registrarCarregamento(vista, janela, [pastaDoExecutavel] { return abrirPlugin(pastaDoExecutavel); });
}
