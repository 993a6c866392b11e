#pragma once
// The project files a mention can point at.
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "core/inteligencia/mapa_do_projeto.hpp"

namespace zerezi {

struct Projeto;

class MencoesDoProjeto {
public:
  static constexpr std::size_t kMaximoDeArquivos = 2000;

  // The files of a local project with publishable paths, found by a bounded
  // walk that follows no link (at most 2000, breadth first). No symbols are
  // indexed yet. None for SSH and network projects.
  static base::Tarefa<std::optional<MapaDoProjeto>> mapear(Projeto projeto, std::string conversaId);
};

} // namespace zerezi
