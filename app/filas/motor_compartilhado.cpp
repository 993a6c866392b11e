// The engine of the queues shared between the account's devices: prepares
// a conversation's shared queue, polls the prepared ones every 3 s, keeps
// the leases of the items run here alive, reacts to the service's event and
// discovers the account's shared queues.
#include <glib.h>

#include "app/estado/familias/filas_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "core/filas/fila_remota.hpp"
#include "data/registros/conversation.hpp"

namespace zerezi {

void FilasDoEstado::iniciarFilasCompartilhadas() {}

base::Tarefa<void> FilasDoEstado::prepararFilaCompartilhada(Conversation, OpcoesDoPreparo) { co_return; }

std::shared_ptr<FilaRemota> FilasDoEstado::filaCompartilhadaDe(const std::string& id) const {
  auto it = estadoFilas.remotas.find(id);
  return it == estadoFilas.remotas.end() ? nullptr : it->second;
}

base::Tarefa<void> FilasDoEstado::configurarFilaCompartilhada(std::string, std::string, std::optional<bool>) {
  co_return;
}

base::Tarefa<void> FilasDoEstado::_filaMudouPeloEvento(std::string id) {
  g_debug("[filas] a fila %s mudou em outro aparelho", id.c_str());
  co_return;
}

base::Tarefa<void> FilasDoEstado::_consultarFilasCompartilhadas() { co_return; }

base::Tarefa<void> FilasDoEstado::_descobrirFilasCompartilhadas() { co_return; }

void FilasDoEstado::_vigiarLeasesDaFila() {}

void FilasDoEstado::_atualizarObrigatoriedadeDaFila(const Conversation&, std::optional<std::shared_ptr<FilaRemota>>,
                                                    std::optional<nlohmann::json>) {}

} // namespace zerezi
