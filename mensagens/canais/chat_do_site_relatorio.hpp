#pragma once
// One website chat's report: conversations, answers and leads over a period,
// compared with the one before and exported as CSV.
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "ui/arquivos_da_midia/arquivo_para_salvar.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

// The report page of `chat` (its record); pushed by the caller. The export's
// save goes through `estado` (the application's when not given).
GtkWidget* RelatorioDoChatSite(const nlohmann::json& chat);
GtkWidget* RelatorioDoChatSite(const nlohmann::json& chat, AppState& estado);

namespace chat_do_site {

// The report's query: `dias` always, `comparar` "1" or "0", and the typed
// dates trimmed, each only when not blank.
std::map<std::string, std::string> consultaDoRelatorio(int dias, bool comparar, const std::string& desde,
                                                       const std::string& ate);

// Where the export's CSV waits for the save dialog: a folder of its own,
// readable by this user only, that goes with the file once this is dropped.
class ArquivoDoRelatorio : public ArquivoParaSalvar {
public:
  // Throws std::runtime_error when the folder or the file cannot be made.
  // nome() is "zerezi-sitechat-<id>.csv".
  ArquivoDoRelatorio(const std::string& chatId, const std::string& conteudo);
};

} // namespace chat_do_site

} // namespace zerezi
