#pragma once
// The connected notes vault.
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/preferencias/store_entregue.hpp"
#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

class Store;

class CofreObsidian : public base::Ouvivel {
public:
  static CofreObsidian& instance();
  // Reads the vault from the settings (a JSON object {raiz, nome}); anything
  // else leaves no vault.
  // The store is kept for the later changes.
  base::Tarefa<void> carregar(Store& store);
  // Empty when no vault is connected.
  std::string raiz;
  std::string nome;

  bool configurado() const { return !raiz.empty(); }

  // Connects the vault at `raizNova` under `nomeNovo`, stores it and tells
  // the listeners.
  base::Tarefa<void> definir(std::string nomeNovo, std::string raizNova);
  // Forgets the vault and tells the listeners.
  base::Tarefa<void> desconectar();

  struct Teste {
    int notas = 0;
    bool pareceCofre = false;
  };
  // Counts the vault's notes (".md" files, outside hidden folders) on a
  // worker and whether the root holds ".obsidian". Fails with a translated
  // std::runtime_error when no vault is set or the folder cannot be read.
  base::Tarefa<Teste> testar() const;
  // The vault's tools for a model; none without a vault or when the
  // permissions deny the vault.
  std::vector<FerramentaSpec> especs() const;

private:
  StoreEntregue store_{"CofreObsidian"};
};

} // namespace zerezi
