#pragma once
// A computer of 16 GiB with 8 free and no graphics card, for a local AI of a
// test's own: what it reads of /proc, and no command answering.
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "ia_local/perfil_do_computador.hpp"

namespace teste {

inline zerezi::AnalisadorDoComputador computadorDeTeste() {
  return zerezi::AnalisadorDoComputador(
      [](std::string, std::vector<std::string>) -> base::Tarefa<std::optional<std::string>> { co_return std::nullopt; },
      [](const std::string& caminho) -> std::optional<std::string> {
        if (caminho == "/proc/meminfo") return "MemTotal:       16777216 kB\nMemAvailable:    8388608 kB\n";
        if (caminho == "/proc/cpuinfo") return "processor\t: 0\nmodel name\t: Processador de Teste\n";
        return std::nullopt;
      });
}

} // namespace teste
