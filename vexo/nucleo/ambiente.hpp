#pragma once
// What the report says about the computer it came from.
#include <string>
#include <string_view>

#include "base/tarefa.hpp"

namespace zerezi {

struct AmbienteDoSistema {
  std::string aparelho;
  std::string sistema;
};

// The os-release's PRETTY_NAME ("Linux" when it has none) within 3 seconds;
// "linux" for both on the time limit or any error. `caminho` empty reads
// /etc/os-release, then /usr/lib/os-release.
base::Tarefa<AmbienteDoSistema> ambienteDoRelato(std::string caminho = {});

// PRETTY_NAME of an os-release text, unquoted; "Linux" when absent.
std::string nomeBonitoDoSistema(std::string_view osRelease);

} // namespace zerezi
