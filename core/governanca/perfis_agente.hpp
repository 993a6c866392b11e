#pragma once
// The agent profiles the person defined, kept in the settings store.
#include <optional>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

class Store;

class PerfisAgente {
public:
  static PerfisAgente& instance();

  // Reads the stored profiles (their JSON text) from the settings.
  base::Tarefa<void> carregar(Store& store);
  base::Tarefa<void> carregar();

  bool carregado = false;
  std::optional<std::string> salvos;
};

} // namespace zerezi
