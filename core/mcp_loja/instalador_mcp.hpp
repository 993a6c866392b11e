#pragma once
// Installs a curated npm package of a local MCP server into a private
// folder, checked against the registry's and the curation's digests.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

struct ItemDaLoja;

struct ProgressoInstalacaoMcp {
  std::string etapa; // a source text, translated where shown
  std::string detalhe;
  std::optional<double> fracao; // none: indeterminate
  std::int64_t baixados = 0;
  std::int64_t total = 0;
};

class InstaladorMcpLocal {
public:
  // The command line to run the installed server. Raises with the text
  // for the person.
  static base::Tarefa<std::string> instalar(const ItemDaLoja& item,
                                            std::function<void(const ProgressoInstalacaoMcp&)> progresso,
                                            std::string comando);
};

} // namespace zerezi
