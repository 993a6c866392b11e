#pragma once
// The card of the coding task a turn carried out: its stage (a concluded
// stage, once shown, stays), a summary and, open, its sections.
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class ExecucaoDaTarefa;

namespace cartoes {
struct SecaoDaTarefa;
}

struct EntradasDoCartaoDeTarefa {
  const ExecucaoDaTarefa* execucao = nullptr; // read during the call only
  std::string mensagemId;
  bool transmitindo = false;
};

GtkWidget* CartaoDeTarefa(const EntradasDoCartaoDeTarefa& entradas);
void atualizarCartaoDeTarefa(GtkWidget* cartao, const EntradasDoCartaoDeTarefa& entradas);

// A titled list of status lines; a collapsible one starts closed unless its
// key remembers it open.
GtkWidget* SecaoDaTarefa(const cartoes::SecaoDaTarefa& secao);

} // namespace zerezi
