#include "app/sincronizacao/espelho_da_conta.hpp"

#include "app/estado/app_state.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

base::Tarefa<std::optional<std::string>> EspelhoDaConta::_vincularRemota(const ProviderProfile*,
                                                                         Conversation& conversa) {
  co_return conversa.remoteId;
}

base::Tarefa<void> EspelhoDaConta::_finalizarEspelhoRemoto(const ProviderProfile*, Conversation, Message) {
  co_return;
}

base::Tarefa<void> EspelhoDaConta::_subirAnexosRecentes(ZiVidu, Conversation, std::string, std::optional<Message>,
                                                        std::string) {
  co_return;
}

base::Tarefa<void> EspelhoDaConta::subirAnexosLegadosDaDazudir(Conversation, std::string, Message) { co_return; }

} // namespace zerezi
