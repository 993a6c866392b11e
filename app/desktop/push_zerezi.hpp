#pragma once
// Push notices of the account: the link they open and the notices this
// device sends to the account's other devices.
#include <functional>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class PushZerezi {
public:
  static PushZerezi& instance();

  // Opens a notice's link (installed by the entry point).
  std::function<void(std::string link)> abrirLink;

  // With a current push session and the application not in front: a local
  // notice and the same notice sent to the other devices.
  base::Tarefa<void> avisarDoAparelho(std::string chave, std::string link, std::string texto, std::string titulo);
};

} // namespace zerezi
