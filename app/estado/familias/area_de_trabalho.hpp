#pragma once
// Where a turn works and what the model is told of that place: the
// conversation's project, whether this device has it, the project's map, the
// person's instruction files and the account's memories.
#include <functional>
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
class AreaIsoladaDeTarefa;
class SessaoMemoriaProjeto;

struct AreaDeTrabalhoDoTurno {
  std::string nomeDoProjeto;            // the conversation's project, trimmed
  std::optional<Projeto> projetoNomeado; // registered under that name
  // The conversation names a project this device does not have.
  bool projetoIndisponivel = false;
  // The project the turn works in; none when unavailable or unnamed.
  std::optional<Projeto> projetoDeTrabalho;
  // Under safe editing, the area the turn works in instead of the project
  // folder; `projetoDeTrabalho` is then the area's copy of the project.
  std::shared_ptr<AreaIsoladaDeTarefa> areaIsolada;
  std::shared_ptr<const MapaDoProjeto> mapa;
  std::string contextoDoMapa; // for the request; empty without a map
  // Where the files relevant to the request sit: where the project's
  // instruction files are looked for.
  std::vector<std::string> diretoriosRelevantes;
  // The account's memories for the system prompt; empty when memory is off.
  std::string blocoDeMemoria;
  // A coding turn on a registered project outside plan mode keeps its
  // project-memory session for the whole turn; the context is what it tells
  // the model (empty when the session or the context could not be had).
  std::shared_ptr<SessaoMemoriaProjeto> memoriaDoProjeto;
  std::string contextoDaMemoria;
  // The instruction files' text and the project files it came from; without
  // the managed memory block when the memory context already gives it.
  std::string instrucoes;
  std::set<std::string> arquivosDeInstrucao;
};

// A coding turn with a task record may get an isolated area: the answer's
// id names it, and `registrar` records it in the answer and saves that
// before the project is mapped or read.
struct IsolamentoDoTurno {
  std::string idDaTarefa;
  std::function<base::Tarefa<void>(std::shared_ptr<AreaIsoladaDeTarefa>)> registrar;
};

// Gathered once per turn, before its routes. Outside plan mode, a project
// in a local folder of this device brings its map, whose folders relevant to
// the request are where instruction files are looked for too. A map or a
// memory that cannot be read is logged and left out. The turn fails here
// only for its work area: a parallel-task conversation without its area
// (FalhaGitParalelo "area_divergente"), or safe editing on and no area made
// (ErroDeEstado), before the project is touched.
base::Tarefa<AreaDeTrabalhoDoTurno> prepararAreaDeTrabalho(AppState& estado, Conversation conversa,
                                                           bool modoPlano, std::string pedido,
                                                           std::optional<IsolamentoDoTurno> isolamento = std::nullopt);

// The chat page's operations on the isolated area a message's turn works
// in: whether its folder is still on this device, and opening it in the
// file manager (started detached; `lancar` starts the argument vector and
// says whether it started). False when there is no such folder or the
// start failed.
bool temAreaIsoladaLocal(const AppState& estado, const std::string& mensagemId);
bool abrirAreaIsoladaLocal(const AppState& estado, const std::string& mensagemId,
                           const std::function<bool(const std::vector<std::string>&)>& lancar);

// The project part alone, without waiting (a prompt built outside a turn).
AreaDeTrabalhoDoTurno projetoDaAreaDeTrabalho(const Conversation& conversa);

} // namespace zerezi
