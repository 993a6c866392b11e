#pragma once
// The header row of a card: icon, title, an optional detail, trailing
// widgets and a chevron; pressing the row (not its trailing widgets) toggles.
#include <functional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct EntradasDaLinhaDeBloco {
  GtkWidget* icone = nullptr; // taken
  std::string titulo;
  std::string detalhe;
  bool detalheDeErro = false;
  std::vector<GtkWidget*> finais; // taken
  bool aberto = false;
  std::function<void()> aoTocar;
};

GtkWidget* LinhaDeBloco(EntradasDaLinhaDeBloco entradas);

} // namespace zerezi
