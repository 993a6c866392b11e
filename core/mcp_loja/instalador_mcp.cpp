#include "core/mcp_loja/instalador_mcp.hpp"

#include <stdexcept>

namespace zerezi {

base::Tarefa<std::string> InstaladorMcpLocal::instalar(const ItemDaLoja&,
                                                       std::function<void(const ProgressoInstalacaoMcp&)>,
                                                       std::string) {
  throw std::runtime_error("indisponível");
  co_return std::string();
}

} // namespace zerezi
