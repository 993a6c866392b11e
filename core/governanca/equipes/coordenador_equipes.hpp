#pragma once
// Keeps every agent team in one catalogue file, starts the fronts that are
// ready as background workers and follows their tasks to the team's end.
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/governanca/equipes/equipes_agentes.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"

namespace zerezi {

class CoordenadorEquipes : public base::Ouvivel {
public:
  static constexpr const char* kSchemaCatalogo = "zerezi.agent-teams.v1";

  static CoordenadorEquipes& instance();

  // The team, one of its fronts and the instruction; answers the started task.
  using IniciarTrabalhador =
      std::function<base::Tarefa<Tarefa>(const PlanoEquipeAgentes&, const FrenteAgente&, std::string instrucao)>;
  IniciarTrabalhador iniciarTrabalhador;

  // In the order added or loaded; never removed.
  std::vector<PlanoEquipeAgentes> planos;

  // <application-support folder>/equipes/equipes.json; empty without one.
  static std::string arquivoDoCatalogo();

  // Reads the catalogue; an unreadable one is set aside and nothing loads.
  // Fronts that were running come back paused.
  base::Tarefa<void> carregar();
  // Its pending saves and background starts.
  base::Tarefa<void> aguardarPendencias();
  // Follows an ended task into the front it ran; a concluded front starts,
  // in the background, the fronts that waited for it.
  void sincronizarTarefa(const Tarefa& tarefa);

  // These throw std::runtime_error with a text for the model.
  base::Tarefa<void> adicionar(PlanoEquipeAgentes plano);
  // Starts every ready front; the tasks started.
  base::Tarefa<std::vector<Tarefa>> iniciarProntas(std::string id);
  base::Tarefa<void> registrarMensagem(std::string id, MensagemEquipeAgentes mensagem);

  // The conversation's newest team.
  const PlanoEquipeAgentes* porConversa(const std::string& conversaId) const;

  // What a front's worker is told.
  static std::string instrucao(const PlanoEquipeAgentes& plano, const FrenteAgente& frente);

private:
  PlanoEquipeAgentes* achar(const std::string& id);
  base::Tarefa<void> persistir();
  base::Tarefa<void> iniciarProntasSemPerderFalha(std::string id);
  void dispararInicioPendente(const std::string& id);

  // Fronts whose worker is being started, so that two starts that overlap
  // never start one front twice.
  std::set<std::pair<std::string, std::string>> iniciando_;
  base::EscopoDeTarefas escopo_;
};

} // namespace zerezi
