// The home folder's part of start-up: the conversations' Markdown copies go
// to ~/.zerezi/chats once the state adds to a conversation.
#include <utility>
#include <vector>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "core/casa_zerezi/casa_zerezi.hpp"

namespace zerezi::boot {

void instalarArquivoDaCasa(AppState& s) {
  projetosRemotos(s).arquivarConversaNaCasa = [](Conversation conversa,
                                                 std::vector<Message> mensagens) -> base::Tarefa<void> {
    // The copy is for the person to read; the turn does not wait on its fsync.
    base::disparar(CasaZerezi::arquivarConversa(std::move(conversa), std::move(mensagens)), "arquivar a conversa");
    co_return;
  };
}

void soltarArquivoDaCasa(AppState& s) { projetosRemotos(s).arquivarConversaNaCasa = nullptr; }

} // namespace zerezi::boot
