#pragma once
// The desktop behaviours of a text input that takes attachments: Ctrl+V and
// the field's own paste look for files or an image on the clipboard first,
// and files dropped on the input are handed to the owner the same way.
#include <functional>
#include <string>
#include <vector>

#include "app/chat/compositor/arquivo_de_entrada.hpp"
#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct CamposDaEntradaDesktop {
  GtkWidget* foco = nullptr;  // the wrapped text field
  GtkWidget* child = nullptr; // the whole composer
  std::function<base::Tarefa<void>(std::vector<ArquivoDeEntrada>)> prepararAnexos;
  std::function<bool()> habilitado;
  std::function<void()> aoColarTexto;
  // What the input writes into now; a paste whose target changed is dropped.
  std::function<std::string()> identidade;
};

// The wrapper holding `child`, named "soltar-arquivos" (its drop zone).
GtkWidget* EntradaDesktop(CamposDaEntradaDesktop campos);

// For tests: a paste of this wrapper is running.
bool colandoEm(GtkWidget* entrada);

} // namespace zerezi
