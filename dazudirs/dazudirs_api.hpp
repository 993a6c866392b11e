#pragma once
// The companions' one door to the account service: every request under
// "/zu/dazudirs" goes through DazudirsApi::pedir with the signed-in
// account's key, a 20-second limit and one HTTP client shared by all of them.
#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"

namespace zerezi {

class DazudirsApi {
public:
  static constexpr std::chrono::milliseconds prazo{20000};

  // `subcaminho` is empty or starts with "/" and is already encoded (build
  // it with caminhoCodificado); no `corpo` sends none. Answers the
  // decoded object ({} for an empty body, {"data": v} for a value that is no
  // object). Throws ErroDeEstadoDaDazudir when signed out and LlmException
  // for refusals (409 with tipo "dazudirs_revisao" for a stale revision),
  // the time limit and the network.
  static base::Tarefa<nlohmann::ordered_json> pedir(std::string metodo, std::string subcaminho);
  static base::Tarefa<nlohmann::ordered_json> pedir(std::string metodo, std::string subcaminho,
                                                    std::optional<nlohmann::ordered_json> corpo);

private:
  DazudirsApi() = delete;
};

} // namespace zerezi
