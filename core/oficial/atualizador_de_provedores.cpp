#include "core/oficial/atualizador_de_provedores.hpp"

#include "data/preferencias/store.hpp"

namespace zerezi {

AtualizadorDeProvedores& AtualizadorDeProvedores::instance() {
  static AtualizadorDeProvedores a;
  return a;
}

void AtualizadorDeProvedores::iniciar() { iniciar(Store::instance()); }

void AtualizadorDeProvedores::iniciar(Store& store) {
  if (iniciado_) return;
  iniciado_ = true;
  automatico_ = store.pronto() && store.preferencias().booleano("provedores_atualizar_auto").value_or(false);
  // The hourly check itself arrives with the official runtime's installer.
}

} // namespace zerezi
