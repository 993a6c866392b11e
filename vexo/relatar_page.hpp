#pragma once
// The support-report flow.
#include <optional>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class Navegador;
class VexoAnexo;

class RelatarPage {
public:
  // Opens the report flow over the navigator (the root when null).
  static void abrir(Navegador* contexto);

  // The desktop file chooser for one photo or video, over the window of
  // `contexto`, made an attachment; none when nothing was chosen.
  static base::Tarefa<std::optional<VexoAnexo>> _anexar(GtkWidget* contexto);
};

} // namespace zerezi
