#pragma once
// The catalogue of installed plug-ins.
#include "base/tarefa.hpp"

namespace zerezi {

class CatalogoPluginsZerezi {
public:
  static CatalogoPluginsZerezi& instance();
  base::Tarefa<void> carregar();
  bool carregado = false;
};

} // namespace zerezi
