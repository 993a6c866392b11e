#pragma once
// The text work of the project memory, without files: the context a turn
// hands to the model (the guide, its managed block, the last portable
// summary and the newest journals, each cleaned and held to a budget that
// shrinks as more of them have something to tell; it runs off the main
// loop) and the check of a portable summary before it is recorded.
#include <string>

namespace zerezi {

struct EstadoMemoriaProjeto;

// Secrets of command output masked, then terminal controls and internal
// context blocks dropped.
std::string limparTextoDaMemoria(const std::string& texto);

// Empty when there is nothing to tell.
std::string montarContextoDaMemoria(const EstadoMemoriaProjeto& estado, bool injetarAgentsMd);

// The accepted lines of a portable summary, marker first, each fact made
// factual; ErroDeFormatoDaMemoria for what is not five headed sections of
// short facts.
std::string linhasDoResumoPortavel(const std::string& texto);

} // namespace zerezi
