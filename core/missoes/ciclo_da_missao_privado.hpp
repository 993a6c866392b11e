#pragma once
// What the cycle and the waits read of an answer's execution record.
#include <string>

#include "llm/falha_operacional/falha_operacional.hpp"

namespace zerezi {

class ExecucaoDaTarefa;

namespace ciclo_da_missao {

// The turn checkpoint's id when the execution has one, else its safe point.
std::string referenciaDoCheckpoint(const ExecucaoDaTarefa& e);
// Uncertain while an effectful journal entry was cut short; confirmed once
// one such entry ended well.
EstadoEfeitoOperacional estadoDoEfeito(const ExecucaoDaTarefa& e);
// A digest of the confirmed journal entries and the changed checkpoint
// files; "" when the cycle shows no material progress.
std::string assinaturaDoProgresso(const ExecucaoDaTarefa& e);

} // namespace ciclo_da_missao
} // namespace zerezi
