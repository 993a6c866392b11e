#pragma once
// The review operations of one answer, bound to the review of its turn in
// the state: the edits card and the conversation's checkpoints open it.
#include <string>

#include "ui/revisao_de_codigo/publico/revisao_de_codigo.hpp"

namespace zerezi {

class AppState;
class Checkpoints;

struct OpcoesDosCheckpoints {
  Checkpoints* cofre = nullptr; // the process's vault when none
};

// The review operations of one answer: undo raises with the conflicting
// paths and failures, one a line, when it did not complete.
OperacoesDaRevisaoDeCodigo operacoesDaRevisaoDaResposta(AppState& estado, std::string conversaId,
                                                        std::string mensagemId, OpcoesDosCheckpoints opcoes = {});

} // namespace zerezi
