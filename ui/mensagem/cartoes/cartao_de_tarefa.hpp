#pragma once
// The card of the task a turn carried out: a header with its stage and a
// summary and, open, the sections of the run and the buttons that act on
// it (undo the turn, continue safely, review the diary, cancel the resume).
#include <functional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AcaoDaIa;
class ExecucaoDaTarefa;

namespace cartoes {
struct SecaoDaTarefa;
}

// Each one given only where it applies to the message; a missing one
// leaves its button out.
struct OperacoesDoCartaoDeTarefa {
  std::function<base::Tarefa<std::string>()> aoDesfazer; // completes with a text to show
  std::function<void()> aoContinuar;
  std::function<base::Tarefa<void>()> aoCancelarRetomada;
  std::function<void()> aoAbrirTarefas;
  std::function<void()> aoAbrirAreaIsolada;
};

struct EntradasDoCartaoDeTarefa {
  const ExecucaoDaTarefa* execucao = nullptr; // read during the call only
  const std::vector<AcaoDaIa>* acoes = nullptr;
  std::string identidade; // "<message id>#tarefa"
  bool transmitindo = false;
  bool souAdmin = false;
  OperacoesDoCartaoDeTarefa operacoes;
};

// Named "cartao-tarefa-slim"; its header "cartao-tarefa-cabecalho", its
// body "cartao-tarefa-corpo".
GtkWidget* CartaoDeTarefa(const EntradasDoCartaoDeTarefa& entradas);
void atualizarCartaoDeTarefa(GtkWidget* cartao, const EntradasDoCartaoDeTarefa& entradas);

// A titled list of status lines; a collapsible one starts closed unless its
// key remembers it open.
GtkWidget* SecaoDaTarefa(const cartoes::SecaoDaTarefa& secao);

} // namespace zerezi
