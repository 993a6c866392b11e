#include "core/previa/previa.hpp"

#include "data/preferencias/store.hpp"

namespace zerezi {

const char* nomeDe(DestinoPrevia d) {
  switch (d) {
  case DestinoPrevia::zerezi: return "zerezi";
  case DestinoPrevia::navegadorPadrao: return "navegadorPadrao";
  case DestinoPrevia::edge: return "edge";
  case DestinoPrevia::chrome: return "chrome";
  }
  return "zerezi";
}

DestinoPrevia Previa::destinoPadrao() {
  const std::string nome = Store::instance().destinoPrevia();
  for (DestinoPrevia d : kDestinosPrevia)
    if (nome == nomeDe(d)) return d;
  return DestinoPrevia::zerezi;
}

base::Tarefa<void> Previa::definirDestinoPadrao(DestinoPrevia destino) {
  return Store::instance().setDestinoPrevia(nomeDe(destino));
}

} // namespace zerezi
