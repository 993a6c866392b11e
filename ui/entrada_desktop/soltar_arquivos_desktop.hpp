#pragma once
// A zone that takes files dragged from the desktop: while files hover it
// shows "Solte os arquivos aqui" over its content, and a drop hands the
// files to the owner, one drop at a time.
#include <functional>
#include <string>
#include <vector>

#include "app/chat/compositor/arquivo_de_entrada.hpp"
#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct CamposDaSoltura {
  GtkWidget* child = nullptr;
  std::function<base::Tarefa<void>(std::vector<ArquivoDeEntrada>)> aoSoltar;
  std::function<bool()> habilitado;
  // Called with the failure's text when `aoSoltar` fails.
  std::function<void(const std::string&)> aoErro;
  // Widgets inside `child` that take drops of their own (a text view would
  // insert a dropped file's address as text): their file drops come here.
  std::vector<GtkWidget*> alvosInternos;
};

// The zone, named "soltar-arquivos"; its cover is "cobertura-de-soltar".
GtkWidget* SoltarArquivosDesktop(CamposDaSoltura campos);

// For tests: whether files hover the zone, and whether a drop is being handed over.
bool arrastandoSobre(GtkWidget* zona);
bool recebendoEm(GtkWidget* zona);

} // namespace zerezi
