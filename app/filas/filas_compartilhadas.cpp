// The queues shared between devices of the account. Their engine is not
// here yet: the device registration and the event stream already call in.
#include <glib.h>

#include "app/estado/familias/filas_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
namespace zerezi {

void FilasDoEstado::iniciarFilasCompartilhadas() {}

base::Tarefa<void> FilasDoEstado::_filaMudouPeloEvento(std::string id) {
  g_debug("[filas] a fila %s mudou em outro aparelho", id.c_str());
  co_return;
}

} // namespace zerezi
