#pragma once
// The conversation's checkpoints: a drop-down of the answers that changed
// files, newest first, each opening the code review of its turn, bound to
// the state's review operations. Git and command checkpoints join the list
// through their own sources.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "ui/revisao_de_codigo/publico/revisao_da_resposta.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Checkpoints;
class Message;

// One row of the drop-down.
struct LinhaDeCheckpoint {
  std::string icone;
  std::string titulo;    // local short date · hours:minutes
  std::string subtitulo; // one line
};

// `criadoEm` in milliseconds since the epoch, in local time.
std::string tituloDoCheckpoint(std::int64_t criadoEm);
// The row of an answer that holds a turn checkpoint.
LinhaDeCheckpoint linhaDaResposta(const Message& mensagem);

// A checkpoint of another kind listed below the answers' (a git checkpoint of
// the project, a command checkpoint of a turn); choosing it runs `abrir`.
struct OutroCheckpointDaConversa {
  std::string id;
  std::int64_t criadoEm = 0;
  std::string resumo; // translated, one line
  bool podeDesfazer = false;
  std::function<base::Tarefa<void>(GtkWidget* origem)> abrir;
};
using FonteDeCheckpoints =
    std::function<base::Tarefa<std::vector<OutroCheckpointDaConversa>>(AppState& estado, std::string conversaId)>;

// Filled by instalarCheckpointsDaConversa (fontes_de_checkpoints.hpp); an
// empty source adds nothing to the list.
struct FontesDeCheckpoints {
  FonteDeCheckpoints git;
  FonteDeCheckpoints comandos;
  static FontesDeCheckpoints& instance();
};

// Loads the list, shows it under `origem` and opens the chosen answer's
// review; nothing when `origem` left the screen meanwhile.
base::Tarefa<void> mostrarCheckpointsDaConversa(GtkWidget* origem, AppState& estado, std::string conversaId,
                                                OpcoesDosCheckpoints opcoes = {});
// The code review of the answer's turn checkpoint; ends when it is closed.
base::Tarefa<void> abrirCheckpointDaConversa(GtkWidget* origem, AppState& estado, std::string conversaId,
                                             Message mensagem, OpcoesDosCheckpoints opcoes = {});

// Gives the conversation menu its "Checkpoints da conversa" entry.
void instalarCheckpointsDaConversa(AppState& estado);

} // namespace zerezi
