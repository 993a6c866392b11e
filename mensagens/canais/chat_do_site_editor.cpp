#include "mensagens/canais/chat_do_site_editor.hpp"

#include <nlohmann/json.hpp>

namespace zerezi {

// Placeholder until the editor lands.
base::Tarefa<std::optional<nlohmann::json>> abrirEditorDoChatDoSite(GtkWidget*, std::optional<nlohmann::json>) {
  co_return std::nullopt;
}

namespace chat_do_site {
std::string reduzirLogo(const std::string& bytes) { return bytes; }
} // namespace chat_do_site

} // namespace zerezi
