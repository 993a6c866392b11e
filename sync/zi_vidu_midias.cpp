// File endpoints of a server conversation.
#include <nlohmann/json.hpp>

#include "llm/llm_exception.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

base::Tarefa<nlohmann::json> ZiVidu::attachFiles(std::string, nlohmann::json, std::string, std::string,
                                                 std::optional<std::int64_t>) const {
  throw LlmException("Operação do serviço ainda não disponível.");
  co_return nlohmann::json{};
}

base::Tarefa<nlohmann::json> ZiVidu::deleteMedia(std::string, nlohmann::json, std::optional<std::int64_t>) const {
  throw LlmException("Operação do serviço ainda não disponível.");
  co_return nlohmann::json{};
}

} // namespace zerezi
