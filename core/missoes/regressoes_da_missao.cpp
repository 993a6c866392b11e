#include "core/missoes/missoes_longas.hpp"

#include <nlohmann/json.hpp>

namespace zerezi {

CenarioRegressaoMissao CenarioRegressaoMissao::revisar(std::int64_t agora, EstadoRevisaoRegressao novo) const {
  CenarioRegressaoMissao c = *this;
  c.atualizadoEm = agora;
  c.estado = novo;
  return c;
}

nlohmann::ordered_json CenarioRegressaoMissao::toJson() const { return nlohmann::ordered_json::object(); }

std::optional<CenarioRegressaoMissao> CenarioRegressaoMissao::fromJson(const nlohmann::ordered_json&) {
  return std::nullopt;
}

base::Tarefa<void> MissoesLongas::registrarFeedbackParaRegressao(std::int64_t, std::string, std::string, std::string,
                                                                 std::string, std::string) {
  co_return;
}

base::Tarefa<bool> MissoesLongas::revisarRegressao(std::int64_t, bool, std::string) { co_return false; }

std::vector<CenarioRegressaoMissao> MissoesLongas::regressoes() const { return {}; }

std::vector<CenarioRegressaoMissao> MissoesLongas::aguardandoRevisao() const { return {}; }

nlohmann::ordered_json MissoesLongas::resumoSanitizado() const { return nlohmann::ordered_json::object(); }

} // namespace zerezi
