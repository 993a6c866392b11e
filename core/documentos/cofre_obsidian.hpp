#pragma once
// The connected notes vault.
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class Store;

class CofreObsidian {
public:
  static CofreObsidian& instance();
  // Reads the vault folder from the settings.
  base::Tarefa<void> carregar(Store& store);
  base::Tarefa<void> carregar();
  // Empty when no vault is connected.
  std::string pasta;
};

} // namespace zerezi
