#pragma once
// "Segurança e diagnóstico": the local recording of coding metrics and its
// figures, the offline check of the coding safeguards, and a sanitized
// diagnostic file for support.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
class Store;
struct ResumoMetricasCoding;
struct ResultadoAvaliacoesCoding;

GtkWidget* DiagnosticoCodingPage(AppState& estado, bool embutida);
// Registers the page under "diagnostico".
void instalarPaginaDeDiagnosticoCoding();

// The eight figures as the page shows them, in order ("67%", "12.3 s", …).
struct FigurasDoDiagnostico {
  std::string tarefas, conclusao, testes, falhas, fallbacks, tempoMedio, rodadasMedias, custo;
};
FigurasDoDiagnostico figurasDoDiagnostico(const ResumoMetricasCoding& resumo);

// What the export writes before it is sanitized: version, preferences,
// figures, the newest events, the permission decisions counted by result
// and the safeguard check.
nlohmann::ordered_json diagnosticoDoCoding(Store& store, const ResultadoAvaliacoesCoding& avaliacao);

} // namespace zerezi
