// The keys of the shared queues: a conversation's binding and pairing, this
// device's public key on the service, the pairing secrets sealed by the
// executor to every other device and opened by them.
#include "app/estado/familias/filas_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/registros/conversation.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

base::Tarefa<void> FilasDoEstado::_prepararVinculoDaFila(Conversation, const ZiVidu&, std::string,
                                                         std::function<bool()>, bool) {
  co_return;
}

base::Tarefa<void> FilasDoEstado::_sincronizarChavesDaFila() { co_return; }

} // namespace zerezi
