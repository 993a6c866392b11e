#pragma once
// The core services that tests of tools, tasks, terminals, checkpoints and
// the shared folder work through, over one store for the guard's lifetime.
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/pasta_rede/servidor_de_pasta.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/comum/store_nos_servicos.hpp"

namespace teste {

class StoreNoCore : public StoreNosServicos<zerezi::Permissoes, zerezi::Projetos, zerezi::Tarefas,
                                            zerezi::Ferramentas, zerezi::Terminais, zerezi::ServidorDePasta> {
public:
  explicit StoreNoCore(zerezi::Store& store)
      : StoreNosServicos(store, zerezi::Permissoes::instance(), zerezi::Projetos::instance(),
                         zerezi::Tarefas::instance(), zerezi::Ferramentas::instance(),
                         zerezi::Terminais::instance(), zerezi::ServidorDePasta::instance()) {}
};

} // namespace teste
