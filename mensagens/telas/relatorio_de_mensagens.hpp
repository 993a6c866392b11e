#pragma once
// The inbox's traffic of the last 30 days for the accounts' owner.
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct FigurasDoRelatorio {
  std::int64_t recebidas = 0;
  std::int64_t enviadas = 0;
  std::int64_t enviadasIa = 0;
  std::int64_t enviadasEquipe = 0;

  // From the service's answer (its "total" map); anything missing is 0.
  static FigurasDoRelatorio de(const nlohmann::json& resposta);
  // Percent of the sent messages the AI wrote, rounded half away from zero.
  std::int64_t parteDaIa() const;
};

// The panel ("mensagens-relatorio"): loads GET /relatorio once and shows
// zeros until (or unless) the answer arrives.
GtkWidget* RelatorioDeMensagens();

} // namespace zerezi
