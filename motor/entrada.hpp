#pragma once
// The entry by which the host runs the application module.
#include <functional>
#include <string>
#include <vector>

#include "motor/mensageiro.hpp"

typedef struct _GtkWidget GtkWidget;

namespace motor {

// The engine as the application module sees it.
class Aplicativo {
public:
  virtual ~Aplicativo() = default;
  // Every command-line argument after the program name, unchanged.
  virtual const std::vector<std::string>& argumentos() const = 0;
  // The container to fill with screens (a GtkBin: one child).
  virtual GtkWidget* conteudo() = 0;
  virtual Mensageiro mensageiro() = 0;
  // Runs `f` once after the next frame (drawn, or laid out while hidden).
  virtual void aposOProximoQuadro(std::function<void()> f) = 0;
};

using EntradaDoApp = void (*)(Aplicativo* app);

} // namespace motor

// Defined by the application module.
extern "C" void zerezi_app_core_main(motor::Aplicativo* app);
