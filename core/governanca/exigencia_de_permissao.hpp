#pragma once
// The permission layer's gate for one capability at one place: completes
// when it is allowed (after asking the person when the setting says so) and
// fails with SemPermissao otherwise.
#include <stdexcept>
#include <string>

#include "base/tarefa.hpp"
#include "core/governanca/permissoes.hpp"

namespace zerezi {

class SemPermissao : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The current project's setting for `c`: "permitir" passes, "negar" refuses,
// "perguntar" asks with the place in the reason.
base::Tarefa<void> exigirPermissao(Capacidade c, std::string caminho);

// Whether a place lies inside the allowed folders. No folder fence is kept
// yet, so every place is inside.
bool dentroDaCerca(const std::string& caminho);

} // namespace zerezi
