// Usage of the account.
#include <nlohmann/json.hpp>

#include "llm/llm_exception.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

base::Tarefa<nlohmann::json> ZiVidu::uso(std::optional<int>, std::optional<std::string>,
                                         std::optional<std::string>) const {
  throw LlmException("Operação do serviço ainda não disponível.");
  co_return nlohmann::json{};
}

} // namespace zerezi
