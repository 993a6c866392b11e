#include "inicio/arranque_destinos.hpp"

#include <string>
#include <utility>

#include "app/bandeja/inicio_da_bandeja.hpp"
#include "app/desktop/remetente_do_turno.hpp"
#include "ui/remetente_ia_aviso/remetente_ia_aviso.hpp"
#include "ui/destino_do_aviso/abrir_destino_do_aviso.hpp"

namespace zerezi::arranque {

void ligarDestinosDosAvisos() {
  // Every notice link and deep link with a destination ends up here (the
  // push service's opener and the deep-link receiver go through the tray's
  // hook); links this does not name fall to the handlers installed before.
  auto& g = ganchosDaBandeja();
  auto anterior = std::move(g.abrirDestinoDoLink);
  g.abrirDestinoDoLink = [anterior = std::move(anterior)](const std::string& link) {
    if (abrirLinkDoAvisoNaRaiz(link)) return true;
    return anterior ? anterior(link) : false;
  };
  // And a chat turn's answer notice comes from the model that answered.
  remetenteDoAvisoDoTurno() = [](const std::string& modelo, const ProviderProfile* provedor) {
    return remetenteIaDoAviso(modelo, provedor);
  };
}

} // namespace zerezi::arranque
