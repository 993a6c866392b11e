#pragma once
// The messaging inbox state of the main process.
#include <cstdint>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"

namespace zerezi {

class MensagensEstado : public base::Ouvivel {
public:
  static MensagensEstado& instance();
  // Starts the inbox state (its account and polling arrive with the inbox).
  void ligar();
  bool ligado() const { return ligado_; }
  // Reloads the connected messaging accounts from the service when someone
  // is signed in, and tells the listeners; a failed request changes nothing.
  base::Tarefa<void> carregar();

  // The connected messaging accounts, in the service's order (each a map).
  const std::vector<ValorJson>& contas() const { return contas_; }
  bool carregado() const { return carregado_; }
  // Grows, with a notice, whenever the stored inbox data changed.
  std::uint64_t revisao() const { return revisao_; }
  // Forgets the accounts (a new account signed in, or a test).
  void limpar();

private:
  bool ligado_ = false;
  bool carregado_ = false;
  std::uint64_t revisao_ = 0;
  std::vector<ValorJson> contas_;
};

} // namespace zerezi
