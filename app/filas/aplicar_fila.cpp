// A shared queue shown in this device's copy of the conversation: each item
// a queued user message while it waits, results opened, and on the executor
// the prompts that waited here moved into the shared queue.
#include "app/estado/familias/filas_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/filas/fila_remota.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

base::Tarefa<void> FilasDoEstado::_aplicarFilaCompartilhada(std::string, std::shared_ptr<FilaRemota>) { co_return; }

base::Tarefa<void> FilasDoEstado::_migrarEsperaLocalDaFila(Conversation, std::shared_ptr<FilaRemota>) { co_return; }

void FilasDoEstado::_lembrarItensRemotosDaFila(const std::string&, const FilaRemota&) {}

bool FilasDoEstado::_itemFoiRemotoDaFila(const std::string&, const std::string&) const { return false; }

std::vector<std::string> FilasDoEstado::_requisitosDaMensagemNaFila(const Message&) { return {}; }

} // namespace zerezi
