#pragma once
// What the code intelligence has learnt of the person's projects.
#include <cstdint>
#include <map>
#include <string>

#include "base/tarefa.hpp"
#include "core/inteligencia/mapa_do_projeto.hpp"
#include "core/projetos/projetos.hpp"

namespace zerezi {

class InteligenciaProjeto {
public:
  static InteligenciaProjeto& instance();

  // Programming languages seen lately in the projects, with how often; empty
  // until the project scan fills it.
  std::map<std::string, std::int64_t> linguagensRecentes;

  // The map of a local project folder: for now its name, root and the
  // entries of the root, read on a worker. Fails for SSH and LAN projects
  // and for a folder that cannot be listed.
  base::Tarefa<MapaDoProjeto> mapear(Projeto projeto);

  static constexpr std::size_t kLimiteDoNivelDeCima = 200;
};

} // namespace zerezi
