#include "ui/mcp_instalador/dialogo_instalacao_mcp.hpp"

#include "core/mcp_loja/loja_mcp.hpp"

namespace zerezi {

base::Tarefa<std::optional<std::string>> abrirDialogoInstalacaoMcp(GtkWindow*, ItemDaLoja, std::string) {
  co_return std::nullopt;
}

} // namespace zerezi
