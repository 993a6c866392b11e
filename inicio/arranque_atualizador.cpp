// The updater polls in the main window's process only: a first check after
// the first frame, a new round whenever the window comes back to the front.
#include <glib.h>

#include "app/desktop/updater.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/ciclo_da_janela.hpp"
#include "app/janela/gerenciador_de_janelas.hpp"
#include "data/preferencias/store.hpp"
#include "inicio/arranque_privado.hpp"

namespace zerezi::arranque {

namespace {

// Nothing leaves the machine under the test harness unless a test asks.
bool atualizadorCalado() { return g_strcmp0(g_getenv("ZEREZI_EM_TESTE"), "true") == 0; }

} // namespace

void prepararAtualizador(AppState& s) { Updater::instance().store = &nucleo(s).store; }

void ligarAtualizador() {
  if (atualizadorCalado()) return;
  auto& u = Updater::instance();
  base::disparar(u.verificarEBaixar(), "[atualizacao] primeira verificação");
  u.vigiar();
  GerenciadorDeJanelas::instance().adicionarOuvinte([](EventoDaJanela e) {
    const auto ciclo = cicloDoEvento(e);
    if (!ciclo) return;
    auto& u = Updater::instance();
    if (*ciclo == CicloDaJanela::retomada) {
      u.vigiar();
      base::disparar(u.verificarEBaixar(), "[atualizacao] de volta à frente");
    } else if (*ciclo == CicloDaJanela::pausada && u.store && !u.store->autoUpdate()) {
      u.pararDeVigiar();
    }
  });
}

} // namespace zerezi::arranque
