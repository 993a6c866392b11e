#pragma once
// The failure of a refused permission, and the two gate calls that older
// callers use.
#include <stdexcept>
#include <string>

#include "base/tarefa.hpp"
#include "core/permissoes/permissoes.hpp"

namespace zerezi {

// Its text goes to the model as a tool result: Sem permissão para "<detail>":
// a porta "<capability title>" recusou.
class SemPermissao : public std::runtime_error {
public:
  SemPermissao(Capacidade capacidade, std::string detalhe);
  Capacidade capacidade;
  std::string detalhe;
};

// Permissoes::exigir for the current state.
base::Tarefa<void> exigirPermissao(Capacidade c, std::string detalhe);

// Permissoes::dentroDaCerca, as a predicate other code is handed.
bool dentroDaCerca(const std::string& caminho);

} // namespace zerezi
