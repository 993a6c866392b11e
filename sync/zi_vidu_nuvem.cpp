// The account's SSH-key vault and house cloud.
#include <nlohmann/json.hpp>

#include "llm/llm_exception.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {
[[noreturn]] void aindaNao() { throw LlmException("Operação do serviço ainda não disponível."); }
} // namespace

base::Tarefa<nlohmann::json> ZiVidu::nuvemChave(std::string) const { aindaNao(); co_return nlohmann::json{}; }
base::Tarefa<void> ZiVidu::nuvemGuardarChave(std::string, std::string, std::string, int, std::string,
                                             std::string) const {
  aindaNao();
  co_return;
}
base::Tarefa<void> ZiVidu::nuvemDesligar(std::string) const { aindaNao(); co_return; }
base::Tarefa<nlohmann::json> ZiVidu::nuvemDaCasa() const { aindaNao(); co_return nlohmann::json{}; }
base::Tarefa<void> ZiVidu::registrarUsoDeRecurso(std::string) const { co_return; }

} // namespace zerezi
