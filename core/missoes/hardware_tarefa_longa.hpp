#pragma once
// The hardware of an SSH host, for the limits of the long tasks run there.
#include <string>

#include "base/tarefa.hpp"
#include "data/preferencias/tarefa_longa.hpp"

namespace zerezi {

class ClienteSsh;

// "<cores> <memory MB>" as the probe prints it; the default record (2 cores,
// 4,096 MB, not measured) for anything else.
HardwareTarefaLonga hardwareDaSondaSsh(const std::string& saida);
// Asks the host; the default record when the probe fails.
base::Tarefa<HardwareTarefaLonga> detectarHardwareSshTarefaLonga(ClienteSsh* cliente);

} // namespace zerezi
