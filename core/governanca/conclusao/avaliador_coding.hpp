#pragma once
// Six fixed offline checks of the coding safeguards (secret redaction,
// command risk, completion audit), run on request by the diagnostics page.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi {

struct CasoAvaliacaoCoding {
  std::string nome;
  bool passou = false;
  std::string detalhe;
  nlohmann::ordered_json toJson() const;
};

struct ResultadoAvaliacoesCoding {
  std::vector<CasoAvaliacaoCoding> casos;
  int aprovados() const;
  bool passou() const { return aprovados() == static_cast<int>(casos.size()); }
  // {aprovados, total, passou, casos}
  nlohmann::ordered_json toJson() const;
};

struct AvaliadorCoding {
  // No side effects and no network.
  static ResultadoAvaliacoesCoding executar();
};

} // namespace zerezi
