#pragma once

#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// The pages the settings page and the account pages open by id ("perfil",
// "logins", "recuperacao", "conectores", "legal", "conta-oficial", …), each
// registered once at start by the file that builds it, so that a page can
// open another without linking to it. An id nobody registered opens nothing.
class PaginasDosAjustes {
public:
  // `embutida`: drawn inside the settings page's content pane, with a plain
  // heading instead of its own bar.
  using Construtor = std::function<GtkWidget*(AppState& estado, bool embutida)>;

  static void registrar(const std::string& id, Construtor construtor);
  static bool tem(const std::string& id);
  // The page, or nullptr when the id is not registered.
  static GtkWidget* criar(const std::string& id, AppState& estado, bool embutida);
  // Pushes the page on the navigator `origem` stands in (the layout area's or
  // the root one); false when the id is not registered.
  static bool abrir(const std::string& id, AppState& estado, GtkWidget* origem);
};

} // namespace zerezi
