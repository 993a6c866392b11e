#pragma once
// Opening web and mail links in the desktop's browser or mail program, and
// local files in their default program.
#include <string>

#include "base/tarefa.hpp"

namespace motor {
class Mensageiro;
}

namespace zerezi {

class AberturaDeUrls {
public:
  static AberturaDeUrls& instance();
  void usarMensageiro(const motor::Mensageiro& m);

  // Only http, https and mailto; fails with std::invalid_argument for any
  // other address and std::runtime_error when nothing could open it.
  base::Tarefa<void> abrir(std::string url);
  // A local file, unless it is a program, script or launcher (by name,
  // execute bit or first bytes): then std::invalid_argument with the
  // reason to show. std::runtime_error when nothing could open it.
  base::Tarefa<void> abrirArquivo(std::string caminho);
};

} // namespace zerezi
