#pragma once
// The catalogue as written: each entry's texts with its schema as JSON text.
#include <vector>

#include "core/permissoes/permissoes.hpp"

namespace zerezi {

struct EntradaDoCatalogo {
  const char* nome;
  Capacidade capacidade;
  bool escreve;
  const char* descricao;
  const char* esquema;
};

const std::vector<EntradaDoCatalogo>& entradasDoCatalogo();

} // namespace zerezi
