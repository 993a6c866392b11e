#pragma once
// The connected notes vault.
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

class Store;

class CofreObsidian {
public:
  static CofreObsidian& instance();
  // Reads the vault from the settings (a JSON object {raiz, nome}); anything
  // else leaves no vault.
  base::Tarefa<void> carregar(Store& store);
  base::Tarefa<void> carregar();
  // Empty when no vault is connected.
  std::string raiz;
  std::string nome;

  bool configurado() const { return !raiz.empty(); }
  // The vault's tools for a model; none without a vault or when the
  // permissions deny the vault.
  std::vector<FerramentaSpec> especs() const;
};

} // namespace zerezi
