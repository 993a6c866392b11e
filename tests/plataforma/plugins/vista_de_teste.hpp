#pragma once
// A real GTK window holding an engine view with the platform plug-ins
// registered, and the application-side clients joined to it.
#include <gtk/gtk.h>

#include "motor/mensageiro.hpp"

namespace teste {

class VistaDeTeste {
public:
  // Needs a display; shows the window when `mostrar`.
  explicit VistaDeTeste(bool mostrar = true);
  ~VistaDeTeste();
  VistaDeTeste(const VistaDeTeste&) = delete;
  VistaDeTeste& operator=(const VistaDeTeste&) = delete;

  GtkWindow* janela() const { return GTK_WINDOW(janela_); }
  GtkWidget* vista() const { return vista_; }
  motor::Mensageiro mensageiroDoApp() const;
  // The window was destroyed through the plug-in.
  bool destruida() const { return janela_ == nullptr; }

private:
  GtkWidget* janela_ = nullptr;
  GtkWidget* vista_ = nullptr;
};

} // namespace teste
