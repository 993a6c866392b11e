#pragma once
// Preview servers of projects (static files and PHP).
#include "base/tarefa.hpp"

namespace zerezi {

class ServidorPrevia {
public:
  // Stops every preview server.
  static base::Tarefa<void> encerrar();
};

} // namespace zerezi
