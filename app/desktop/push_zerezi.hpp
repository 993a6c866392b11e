#pragma once
// Push notices of the account: the link they open and the notices this
// device sends to the account's other devices.
#include <cstdint>
#include <functional>
#include <optional>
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

  // ---- the push session of the signed-in account ----
  // The account whose push registration is confirmed, or none.
  std::optional<std::string> contaConfirmadaDosAvisos;
  // Grows with every session ended here, so that a registration in flight
  // for the previous account is not taken as confirmed.
  std::int64_t sessaoDosAvisos = 0;
  void encerrarSessaoLocal();
  void abrirSessao();
  // Ends the local session and removes this device's registration.
  base::Tarefa<void> desregistrar();
};

} // namespace zerezi
