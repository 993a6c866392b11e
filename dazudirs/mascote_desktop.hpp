#pragma once
// The companion's mascot as a desktop window process of its own.
#include <functional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace motor {
class Aplicativo;
}

namespace zerezi {

namespace mascote_desktop {
// Puts the mascot's view into the engine view, raising when it cannot. The
// screens draw it; start-up installs it before the window starts.
std::function<void(GtkWidget* vista)>& montagemDaVista();

// Prepares the mascot window: its view (through `montagemDaVista`), the
// host's `transparencia`, then `mostrarSemFoco`. Raises on any failure (the
// entry then exits with code 1).
base::Tarefa<void> iniciarJanelaDoMascote(motor::Aplicativo& app, std::string prefixo);
} // namespace mascote_desktop

class MascoteDesktop {
public:
  static MascoteDesktop& instance();
  // false hides the desktop mascot (its window process ends).
  void ligar(bool ligado);
  bool ligado() const { return ligado_; }

private:
  bool ligado_ = false;
};

} // namespace zerezi
