#pragma once
// The AI attendant's messages report: how the conversations of the last 7,
// 30 or 90 days were answered, by the attendant and by the business's people,
// filtered by account, agent and team member, with the service's own CSV and
// PDF of the same report. The service computes every figure; this shows them.
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "ui/arquivos_da_midia/arquivo_para_salvar.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// The inbox report of the accounts' owner has the same name in the inbox's
// screens; the attendant's is this one.
namespace atendente {

// The report tab; loads when first shown. The exports' save dialog goes
// through `estado` (the application's when not given).
GtkWidget* RelatorioDeMensagens();
GtkWidget* RelatorioDeMensagens(AppState& estado);

} // namespace atendente

namespace relatorio_do_atendente {

// `dias` always, then each choice that is not empty.
std::map<std::string, std::string> consulta(int dias, const std::string& conta, const std::string& agente,
                                            const std::string& membro);

// A number of the answer as received (an integer without a decimal point, a
// decimal with its fraction); "0" for anything that is not a number.
std::string numero(const nlohmann::json& valor);

// A duration of seconds: "–" when not a number, "<n> s" below 60 whole
// seconds, else "<n> min" (both rounded half away from zero).
std::string tempo(const nlohmann::json& segundos);

// "zerezi-mensagens-<de>-<ate>.<formato>" from the answer on screen (a part
// is empty when absent); characters that could leave the folder become "_".
std::string nomeDoArquivo(const nlohmann::json& dados, std::string_view formato);

// An export waiting for the save dialog: the file in a folder of its own,
// made new for it and readable by this user only; both go when this is
// dropped.
class ArquivoExportado : public ArquivoParaSalvar {
public:
  // Throws std::runtime_error when the folder or the file cannot be made.
  ArquivoExportado(const std::string& nome, std::string_view bytes)
      : ArquivoParaSalvar("zerezi-relatorio", nome, bytes) {}
};

} // namespace relatorio_do_atendente

} // namespace zerezi
