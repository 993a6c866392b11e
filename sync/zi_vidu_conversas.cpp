// Conversation endpoints of the account service.
#include <nlohmann/json.hpp>

#include "llm/llm_exception.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {
[[noreturn]] void aindaNao() { throw LlmException("Operação do serviço ainda não disponível."); }
} // namespace

base::Tarefa<ZuConversation> ZiVidu::get(std::string) const { aindaNao(); co_return ZuConversation{}; }
base::Tarefa<ZuConversation> ZiVidu::rename(std::string, std::string, std::optional<std::int64_t>) const {
  aindaNao();
  co_return ZuConversation{};
}
base::Tarefa<void> ZiVidu::delete_(std::string, std::optional<std::int64_t>) const { aindaNao(); co_return; }
base::Tarefa<nlohmann::json> ZiVidu::compartilhar(std::string) const { aindaNao(); co_return nlohmann::json{}; }
base::Tarefa<void> ZiVidu::descompartilhar(std::string) const { aindaNao(); co_return; }
base::Tarefa<std::optional<std::string>> ZiVidu::vinculoConfirmado(std::string) const {
  aindaNao();
  co_return std::nullopt;
}
base::Tarefa<ZuAccount> ZiVidu::me() const { aindaNao(); co_return ZuAccount{}; }

} // namespace zerezi
