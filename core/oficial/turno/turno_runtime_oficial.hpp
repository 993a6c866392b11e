#pragma once
// The local turn of an installed coding-agent tool: the tool runs once for
// the whole turn in its own process group; its answer is streamed, the
// project is photographed before and after so its edits reach the turn's
// checkpoint, and its group is ended with the turn however it ends.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/fluxo.hpp"
#include "base/tarefa.hpp"

namespace zerezi {
struct AlteracaoArquivoRuntime;
struct ArquivoAlteradoPeloRuntime;
struct ChatOptions;
struct LlmEvent;
struct OutMessage;
class ProviderProfile;
} // namespace zerezi

namespace zerezi::runtime_oficial {

base::Fluxo<LlmEvent> turnoLocal(std::vector<OutMessage> mensagens, std::string modelo, ChatOptions opcoes,
                                 ProviderProfile perfil, std::optional<std::string> system);

// The files the tool changed handed to the turn's checkpoint, tried twice;
// raises CheckpointRuntimeIncompleto when both tries failed.
base::Tarefa<void> entregarAoCheckpoint(
    const std::function<base::Tarefa<void>(std::vector<ArquivoAlteradoPeloRuntime>)>& concluir,
    const std::vector<AlteracaoArquivoRuntime>& alteracoes);

// Hands the turn to RuntimeOficialTransport (start-up, and tests).
void instalarTurnoDoRuntimeOficial();

} // namespace zerezi::runtime_oficial
