#pragma once
// The project's manifests: which files count as markers, and the
// dependencies and likely verification commands read from them.
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zerezi::indice {

bool _ehMarcador(std::string_view caminho);

struct LidoDosMarcadores {
  std::vector<std::string> comandos; // distinct, in the order found
  std::set<std::string> dependencias;
  void comando(std::string c);
};

// Reads each marker (relative to the root) in turn; an unreadable one is
// skipped and a malformed one gives what it gave before the fault. Blocking.
LidoDosMarcadores _lerMarcadores(const std::string& raiz, const std::vector<std::string>& marcadores);
// The same for one marker's text.
void _lerMarcador(std::string_view caminho, const std::string& texto, LidoDosMarcadores& lido);

// The keys under "dependencies:" and "dev_dependencies:" of a pubspec.
std::vector<std::string> _dependenciasYaml(std::string_view texto);

} // namespace zerezi::indice
