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

// Before the settings are read there is no choice yet: the default holds.
DestinoPrevia Previa::destinoPadrao() {
  if (!Store::instance().pronto()) return DestinoPrevia::zerezi;
  const std::string nome = Store::instance().destinoPrevia();
  for (DestinoPrevia d : kDestinosPrevia)
    if (nome == nomeDe(d)) return d;
  return DestinoPrevia::zerezi;
}

base::Tarefa<void> Previa::definirDestinoPadrao(DestinoPrevia destino) {
  if (!Store::instance().pronto()) co_return;
  auto t = Store::instance().setDestinoPrevia(nomeDe(destino));
  co_await std::move(t);
}

} // namespace zerezi
