#pragma once
// How a task run reads on its card: the verifiable summary of its proof,
// one evidence line, and the state of each acceptance criterion. Plain
// functions over the run's stored JSON.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

class AcaoDaIa;

enum class TomDaLinha { sucesso, neutro, atencao, falha };

struct LinhaDeTom {
  std::string texto;
  TomDaLinha tom = TomDaLinha::neutro;
  friend bool operator==(const LinhaDeTom&, const LinhaDeTom&) = default;
};

enum class EstadoDoCriterio { cumprido, naoCumprido, naoVerificado };

struct CriterioComEstado {
  EstadoDoCriterio estado = EstadoDoCriterio::naoVerificado;
  std::string texto;
};

namespace execucao_visual {

// The proof may be trusted: concluded, persisted, at least one confirmed
// action, no failures nor pending items, and for code changes a file kept.
bool comprovanteValido(const nlohmann::ordered_json& comprovante);
// Valid and, for code changes, at least one verification listed.
bool comprovanteVerificado(const nlohmann::ordered_json& comprovante);

std::vector<LinhaDeTom> itensDoResumoVerificavel(const nlohmann::ordered_json& comprovante);
LinhaDeTom lerEvidencia(const std::string& linha);
// One per entry of the run's "criterios", in order; `etapaEfetiva` is the
// run's effective stage.
std::vector<CriterioComEstado> estadoDosCriterios(const nlohmann::ordered_json& execucao,
                                                  const std::string& etapaEfetiva,
                                                  const std::vector<AcaoDaIa>& acoes);

} // namespace execucao_visual
} // namespace zerezi
