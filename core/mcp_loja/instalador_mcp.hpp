#pragma once
// Installs a curated npm package of a local MCP server into a private
// folder, checked against the registry's and the curation's digests.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

using AoProgredirMcp = std::function<void(const ProgressoInstalacaoMcp&)>;

class InstaladorMcpLocal {
public:
  // A tarball above this is refused before or while it downloads.
  static constexpr std::int64_t kLimiteDoPacote = 64LL * 1024 * 1024;

  // The command line that starts the installed server; it is never run
  // here. Raises with the text for the person.
  static base::Tarefa<std::string> instalar(ItemDaLoja item, AoProgredirMcp progresso, std::string comando);

  // The npm registry's base address (the build's, by default); tarballs are
  // accepted only from its host. Tests point it at a loopback registry.
  static std::string& registry();

  struct MetadadosNpm {
    std::string tarball;
    std::string integrity;
  };
  static base::Tarefa<void> _validarNode();
  static base::Tarefa<MetadadosNpm> _metadata(const ItemDaLoja& item);
  static base::Tarefa<void> _baixar(std::string endereco, std::string arquivo, AoProgredirMcp progresso);
  static base::Tarefa<void> _npmInstall(std::string tarball, std::string pasta, AoProgredirMcp progresso);
  // Compares in a time that does not depend on where they differ.
  static bool _iguais(std::string_view a, std::string_view b);
  static std::string _comandoFinal(const std::string& executavel, const std::string& comando,
                                   const std::string& pacote);
  static std::string _citar(const std::string& caminho);
  static std::string _argumentosDepoisDoPacote(const std::string& comando, const std::string& pacote);
  static std::string _executavelEm(const std::string& pasta, const std::string& bin);
};

} // namespace zerezi
