#pragma once
// The platform plug-ins the host registers with the engine, in a fixed order.
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace motor { class Registrador; }

namespace plataforma {

struct PluginDaPlataforma {
  const char* nome;
  void (*registrar)(const motor::Registrador& registrador);
};

// Audio playback, file drop target, file selection, secure storage, local
// notifications, clipboard, printing, audio recording, screen information,
// tray icon, URL opening, window management.
const std::vector<PluginDaPlataforma>& pluginsDaPlataforma();

// The channel a plug-in answers on.
std::string canalDoPlugin(const std::string& nome);

// A plug-in nobody has built yet (the file drop target sits on the widget
// that takes the drop, so the screens use GTK's own).: registered under its name, answering
// "not implemented" to every call.
void registrarPendente(const motor::Registrador& registrador);

// The plug-ins built here, each answering on canalDoPlugin(its name).
void registrarAvisosLocais(const motor::Registrador& registrador);
void registrarInformacoesDaTela(const motor::Registrador& registrador);
void registrarIconeDaBandeja(const motor::Registrador& registrador);
void registrarAberturaDeUrls(const motor::Registrador& registrador);
void registrarGerenciadorDeJanelas(const motor::Registrador& registrador);
void registrarAreaDeTransferencia(const motor::Registrador& registrador);
void registrarSelecaoDeArquivos(const motor::Registrador& registrador);

} // namespace plataforma

// Registers every platform plug-in with the engine view.
void fl_register_plugins(GtkWidget* vista);
