#pragma once
// Choosing files to open through the desktop's own chooser (the portal's
// when the desktop has one).
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace motor {
class Mensageiro;
}

namespace zerezi {

struct GrupoDeTipos {
  std::string rotulo;
  std::vector<std::string> mimes; // none: every file
};

struct PedidoDeSelecao {
  std::string titulo;
  bool varios = false;
  std::vector<GrupoDeTipos> grupos;
};

class SelecaoDeArquivos {
public:
  static SelecaoDeArquivos& instance();
  void usarMensageiro(const motor::Mensageiro& m);

  // The chosen paths; empty when the person cancelled. Raises
  // std::runtime_error when no chooser could be shown.
  base::Tarefa<std::vector<std::string>> escolher(PedidoDeSelecao pedido);
};

} // namespace zerezi
