// The team pages in the main process: the links of team notices and the
// application state the team rooms open in.
#include <string>
#include <utility>

#include "app/bandeja/inicio_da_bandeja.hpp"
#include "app/estado/app_state.hpp"
#include "app/links/destino_do_aviso.hpp"
#include "equipe/telas/compartilhar_conversa.hpp"
#include "equipe/telas/equipe_page.hpp"
#include "equipe/telas/salas_da_equipe.hpp"
#include "equipe/telas/salas_na_lateral.hpp"
#include "equipe/telas/tiques_do_compartilhado.hpp"
#include "inicio/arranque_privado.hpp"

namespace zerezi::arranque {

bool abrirLinkDaEquipe(AppState& s, const std::string& link) {
  const auto destino = push::destinoDoLink(link);
  if (!destino || destino->tipo != TipoDeDestino::equipe) return false;
  abrirEquipePage(s, destino->equipeId.value_or(""), destino->salaId.value_or(""), destino->convite.value_or(""));
  return true;
}

void ligarEquipe(AppState& s) {
  usarEstadoDasSalas(&s);
  instalarCompartilharConversa();
  instalarSalasNaLateral();
  instalarTiquesDoCompartilhado();
  auto& bandeja = ganchosDaBandeja();
  auto anterior = std::move(bandeja.abrirDestinoDoLink);
  bandeja.abrirDestinoDoLink = [&s, anterior = std::move(anterior)](const std::string& link) {
    if (abrirLinkDaEquipe(s, link)) return true;
    return anterior ? anterior(link) : false;
  };
}

} // namespace zerezi::arranque
