#pragma once
// A coding-agent tool's short command (status, version, sign-out) run to its
// end under a time limit, without a shell.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "base/processo.hpp"
#include "base/tarefa.hpp"

namespace zerezi::runtime_oficial {

// Raises std::runtime_error when the program cannot start, and when it takes
// longer than `prazo` ("O cliente oficial não respondeu em <n> s."), after
// killing it.
base::Tarefa<base::ResultadoDeProcesso>
rodarComandoDoRuntime(std::vector<std::string> argumentos, std::chrono::milliseconds prazo,
                      std::vector<std::pair<std::string, std::string>> ambiente = {});

} // namespace zerezi::runtime_oficial
