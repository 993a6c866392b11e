#pragma once
// The icon of a tool activity: chosen by the tool's name, red on a failure,
// a spinner while the call runs.
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct EntradasDoIcone {
  std::string ferramenta; // empty: the generic tool icon
  bool erro = false;
  int tamanho = 18;
  bool emCurso = false;
};

GtkWidget* IconeDeAtividade(const EntradasDoIcone& entradas);
// The themed icon name of a tool.
const char* nomeDoIconeDaFerramenta(const std::string& ferramenta);

} // namespace zerezi
