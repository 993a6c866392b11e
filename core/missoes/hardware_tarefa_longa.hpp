#pragma once
// The hardware of an SSH host, for the limits of the long tasks run there.
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "data/preferencias/tarefa_longa.hpp"

namespace zerezi {

class ClienteSsh;

// "<cores> <memory MB>" as the probe prints it; the default record (2 cores,
// 4,096 MB, not measured) for anything else.
HardwareTarefaLonga hardwareDaSondaSsh(const std::string& saida);
// Asks the host; the default record when the probe fails.
base::Tarefa<HardwareTarefaLonga> detectarHardwareSshTarefaLonga(ClienteSsh* cliente);

// ---- short local commands ----
// The standard output of a short local command run without a shell, within
// 4 s; none when it is missing, fails or takes longer.
base::Tarefa<std::optional<std::string>> comandoHardware(std::string executavel, std::vector<std::string> argumentos);
// ---- end of the short local commands ----

} // namespace zerezi
