#pragma once
// What the turn engine asks when a coding turn fails on its engine (one
// provider with one model): what kind of failure it was, whether it may
// switch engines by itself for lack of credit, which engines may take over,
// and the private note the next engine gets. Pure functions, no state.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

class LlmException;

enum class TipoDeFalhaDoMotor {
  permissao,
  saldo,
  respostaVazia,
  cicloEsgotado,
  ferramentaInvalida,
  conexao,
  credencial,
  limiteTemporario,
  timeout,
  indisponivel,
  cancelamento,
  desconhecida,
};

// "TipoDeFalhaDoMotor." and the value's name.
std::string paraTexto(TipoDeFalhaDoMotor tipo);

struct DiagnosticoDoMotor {
  TipoDeFalhaDoMotor tipo;
  bool recuperavel;   // the work can still be finished, resumed or elsewhere
  std::string motivo; // short Portuguese reason, lower case, no final stop
};

struct RotaDeMotor {
  ProviderProfile perfil;
  std::string modelo;
  // Non-empty bars the route: the turn fails at once with this text.
  std::string recusa;

  RotaDeMotor(ProviderProfile perfil_, std::string modelo_, std::string recusa_ = {})
      : perfil(std::move(perfil_)), modelo(std::move(modelo_)), recusa(std::move(recusa_)) {}
};

// Whether an engine can serve the turn at all (the caller's test).
using AceitaMotor = std::function<bool(const ProviderProfile&, const std::string&)>;

DiagnosticoDoMotor diagnosticarFalhaDoMotor(const LlmException& falha);
bool permiteTrocaAutomaticaPorCredito(const LlmException& falha);

// At most 4 routes, in order of preference; never the failing engine.
std::vector<RotaDeMotor> planejarFallbackDeMotor(const std::string& modelo, const ProviderProfile& atual,
                                                 const std::vector<ProviderProfile>& perfis, const AceitaMotor& aceita);

// The hand-over note, sent to the next engine as a user message.
std::string notaDeTransferenciaDoMotor(const std::vector<std::string>& criterios, const std::string& motivo,
                                       const std::string& objetivo, const std::vector<RespostaFerramenta>& resultados);

// The destinations the model's own metadata declares, trimmed, in order.
std::vector<std::string> _destinosDeclarados(const ProviderProfile& perfil, const std::string& modelo);
// The model runs only in the maker's service mode: never a destination.
bool modeloForcaZu(const ProviderProfile& perfil, const std::string& modelo);

} // namespace zerezi
