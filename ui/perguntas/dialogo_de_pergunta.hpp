#pragma once
// The yes-or-no dialog the services' questions share: modal over `pai`, the
// refusal focused and the default, so a stray Enter never says yes.
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWindow GtkWindow;

namespace zerezi {

struct PerguntaDoDialogo {
  const char* nome; // widget names, for tests and screen readers' trees
  std::string titulo;
  std::string corpo;
  const char* nomeDaRecusa;
  std::string recusa;
  const char* nomeDoSim;
  std::string sim;
};

// True only for the yes button; closing is a no.
base::Tarefa<bool> perguntarNoDialogo(GtkWindow* pai, PerguntaDoDialogo pergunta);

} // namespace zerezi
