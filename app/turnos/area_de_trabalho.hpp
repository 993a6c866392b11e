#pragma once
// Where a turn works and what the model is told of that place: the
// conversation's project, whether this device has it, the project's map, the
// person's instruction files and the account's memories.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/inteligencia/mapa_do_projeto.hpp"
#include "core/projetos/projetos.hpp"
#include "data/registros/conversation.hpp"

namespace zerezi {

class AppState;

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
  // The account's memories for the system prompt; empty when memory is off.
  std::string blocoDeMemoria;
  // The instruction files' text and the project files it came from.
  std::string instrucoes;
  std::set<std::string> arquivosDeInstrucao;
};

// Gathered once per turn, before its routes. Outside plan mode, a project
// in a local folder of this device brings its map, whose folders relevant to
// the request are where instruction files are looked for too. A map or a
// memory that cannot be read is logged and left out; nothing here fails the
// turn.
base::Tarefa<AreaDeTrabalhoDoTurno> prepararAreaDeTrabalho(AppState& estado, Conversation conversa,
                                                           bool modoPlano, std::string pedido);

// The project part alone, without waiting (a prompt built outside a turn).
AreaDeTrabalhoDoTurno projetoDaAreaDeTrabalho(const Conversation& conversa);

} // namespace zerezi
