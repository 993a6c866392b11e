#include "equipe/telas/compartilhar_conversa.hpp"

#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

base::Tarefa<void> compartilharConversa(GtkWidget*, Conversation, bool) { co_return; }
base::Tarefa<void> compartilharComEquipe(GtkWidget* contexto, Conversation conversa) {
  auto fluxo = compartilharConversa(contexto, std::move(conversa), true);
  co_await std::move(fluxo);
}
bool podeAdicionarPessoas() { return false; }
bool podeCompartilharComEquipe() { return false; }
nlohmann::json historicoParaCompartilhar(const std::vector<Message>&) { return nlohmann::json::array(); }

} // namespace zerezi
