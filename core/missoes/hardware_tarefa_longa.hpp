#pragma once
// The hardware of an SSH host, for the limits of the long tasks run there,
// and the short local commands that read this computer's state.
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "data/preferencias/tarefa_longa.hpp"

namespace zerezi {

class ClienteSsh;

// "<cores> <memory MiB>" as the probe prints it; the reserve hardware for
// anything else (a count outside 1..4096, under 512 MiB, other fields).
HardwareTarefaLonga lerHardwareTarefaLonga(const std::string& texto);
// Asks the host; the reserve hardware when the probe fails or hangs.
base::Tarefa<HardwareTarefaLonga> detectarHardwareSshTarefaLonga(ClienteSsh* cliente);

// The standard output of a short local command run without a shell (df,
// xprop, nvidia-smi): none when it cannot start, exits with another code than
// 0, prints what is not UTF-8 or too much, or takes more than 4 s. The child
// never outlives the call.
base::Tarefa<std::optional<std::string>> comandoHardware(std::string executavel, std::vector<std::string> argumentos);

} // namespace zerezi
