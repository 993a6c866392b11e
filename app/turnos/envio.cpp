#include <optional>
#include <string>
#include <vector>

#include "app/estado/app_state.hpp"
#include "data/registros/content_part.hpp"

namespace zerezi {

// Until the turn engine lands, nothing is taken.
base::Tarefa<ResultadoEnvio> MotorDeTurnos::send(std::string, std::vector<ContentPart>, bool, bool) {
  co_return ResultadoEnvio::indisponivel;
}

base::Tarefa<ResultadoEnvio> MotorDeTurnos::sendEm(std::string, std::string, std::vector<ContentPart>, bool, bool) {
  co_return ResultadoEnvio::indisponivel;
}

std::optional<MotivoSemConversa> MotorDeTurnos::porQueNaoDaParaConversar() const { return std::nullopt; }

} // namespace zerezi
