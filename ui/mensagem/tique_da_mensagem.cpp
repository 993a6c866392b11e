#include "ui/mensagem/tique_da_mensagem.hpp"

namespace zerezi {

TiqueDaMensagem& tiqueDaMensagemCompartilhada() {
  static TiqueDaMensagem gancho;
  return gancho;
}

} // namespace zerezi
