#pragma once
// The service desk's report of one inbox over the last 30 days: totals,
// volume per day, the breakdowns per agent, channel and label, and the
// campaigns. It only shows the record its page fetched.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The report view ("relatorio-atendimento") of `dados` (an empty record when
// the page has none), its texts in `idioma` through the desk's own table.
GtkWidget* RelatorioAtendimento(const nlohmann::json& dados, const std::string& idioma);
// Draws `dados` again in a view made by RelatorioAtendimento.
void mostrarRelatorioAtendimento(GtkWidget* vista, const nlohmann::json& dados, const std::string& idioma);

namespace relatorio_atendimento {

// "—" for a value that is not a number; with `tempo`, seconds as minutes
// with one decimal and " min"; else whole values without decimals and the
// rest with one.
std::string numero(const nlohmann::json& valor, bool tempo = false);

// The number of each campaign entry (the list's records, in order): the
// first distinct pair of inbox and campaign gets 1, the next new pair 2; a
// pair met again keeps its number.
std::vector<int> numerosDasCampanhas(const nlohmann::json& campanhas);

// The Portuguese source of a campaign's state: "Enviado", "Ignorado",
// "Incerto", else "Pendente".
std::string_view estadoDaCampanha(const nlohmann::json& estado);

// How full a day's bar is: its volume over the largest day volume (at least 1).
double preenchimentoDoDia(double volume, double maior);

} // namespace relatorio_atendimento

} // namespace zerezi
