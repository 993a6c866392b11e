#include "app/turnos/contexto_da_conversa.hpp"

#include "app/estado/app_state.hpp"
#include "llm/transportes/llm_transport.hpp"

namespace zerezi {

ContextoDaConversa::ContextoDaConversa() = default;
ContextoDaConversa::~ContextoDaConversa() = default;

// The plain history until attachments are read.
base::Tarefa<std::vector<OutMessage>> ContextoDaConversa::_buildContext(ProviderProfile, Conversation,
                                                                        std::vector<Message> mensagens) {
  std::vector<OutMessage> saida;
  for (const auto& m : mensagens)
    if (m.role == "user" || m.role == "assistant") saida.emplace_back(m.role, m.text());
  co_return saida;
}

} // namespace zerezi
