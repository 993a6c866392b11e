#pragma once
// The home folder ~/.zerezi: chat archives, hooks and the companion's files.
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class CasaZerezi {
public:
  // $HOME/.zerezi.
  static std::string pasta();
  // Creates the folder (mode 0700) when missing; raises when it cannot.
  static base::Tarefa<void> preparar();
};

class CatalogoHooksZerezi {
public:
  static CatalogoHooksZerezi& instance();
  base::Tarefa<void> carregar();
  bool carregado = false;
};

} // namespace zerezi
