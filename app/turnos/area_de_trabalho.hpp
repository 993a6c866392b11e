#pragma once
// Where a turn works and what the model is told of that place: the
// conversation's project, whether this device has it, and the project's map.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/inteligencia/mapa_do_projeto.hpp"
#include "core/projetos/projetos.hpp"
#include "data/registros/conversation.hpp"

namespace zerezi {

struct AreaDeTrabalhoDoTurno {
  std::string nomeDoProjeto;            // the conversation's project, trimmed
  std::optional<Projeto> projetoNomeado; // registered under that name
  // The conversation names a project this device does not have.
  bool projetoIndisponivel = false;
  // The project the turn works in; none when unavailable or unnamed.
  std::optional<Projeto> projetoDeTrabalho;
  std::shared_ptr<const MapaDoProjeto> mapa;
  std::string contextoDoMapa; // for the request; empty without a map
  // Where the files relevant to the request sit: where the project's
  // instruction files are looked for.
  std::vector<std::string> diretoriosRelevantes;
};

// Gathered once per turn, before its routes. Outside plan mode, a project
// in a local folder of this device brings its map. A map that cannot be made
// is logged and left out; nothing here fails the turn.
base::Tarefa<AreaDeTrabalhoDoTurno> prepararAreaDeTrabalho(Conversation conversa, bool modoPlano,
                                                           std::string pedido);

// The project part alone, without waiting (a prompt built outside a turn).
AreaDeTrabalhoDoTurno projetoDaAreaDeTrabalho(const Conversation& conversa);

} // namespace zerezi
