#pragma once
// Screens opened under a rail destination: in the layout area beside the chat
// when it is in use, else as pages of the navigator.
#include <functional>
#include <optional>
#include <string>

#include "ui/moldura/destino_do_trilho.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class Navegador;

class TelasNoLayout {
public:
  // Whether the layout area beside the chat is in use (not yet: screens open
  // as pages).
  static bool emUso();
  // Closes the layout area's screen.
  static void fechar();
  // Goes back inside the layout area; false when it did not handle it.
  static bool voltar();
};

// Opens the screen `id` (built by `construtor` when needed). As a page, the
// same screen on top of the navigator is not pushed twice.
void abrirTela(const std::string& id, const std::function<GtkWidget*()>& construtor, Navegador& navegador,
               std::optional<DestinoDoTrilho> destino);

} // namespace zerezi
