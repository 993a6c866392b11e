#pragma once
// Agent teams: plans split into fronts, each front run by a worker, the
// fronts waiting for the ones they depend on and writing to a shared journal.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "core/tarefas/tarefa.hpp"

namespace zerezi {

enum class TipoMensagemEquipe { progresso, pergunta, decisao, artefato, handoff };
inline constexpr TipoMensagemEquipe kTiposMensagemEquipe[] = {
    TipoMensagemEquipe::progresso, TipoMensagemEquipe::pergunta, TipoMensagemEquipe::decisao,
    TipoMensagemEquipe::artefato, TipoMensagemEquipe::handoff};
const char* nomeDe(TipoMensagemEquipe tipo);
// Exact names only.
std::optional<TipoMensagemEquipe> tipoMensagemEquipeDeNome(const std::string& nome);

struct MensagemDaEquipe {
  std::string de; // the sending front
  std::string para;
  std::string resumo;
  TipoMensagemEquipe tipo = TipoMensagemEquipe::progresso;
  nlohmann::ordered_json toJson() const;
};

struct FrenteDaEquipe {
  std::string id;
  std::string titulo;
  std::vector<std::string> escopo; // the paths the front owns
  std::int64_t orcamentoTokens = 0;
  std::string perfilId;
  std::string tarefaId; // the worker running it, once started
  std::vector<std::string> dependencias;
  // "pendente", "rodando", "concluida", "falhou" or "cancelada".
  std::string estado = "pendente";
  std::string resumo;
  nlohmann::ordered_json toJson() const;
};

struct PlanoDeEquipe {
  std::string id;
  std::string conversaId;
  std::vector<FrenteDaEquipe> frentes;
  std::vector<MensagemDaEquipe> mensagens;
  // The settings of the turn that made the team: fronts started later, when
  // that turn is long over, still run within them.
  std::map<std::string, std::string> permissoesHerdadas;
  // Some front is still pending or running.
  bool ativo() const;
  nlohmann::ordered_json toJson() const;
};

class CoordenadorEquipes {
public:
  static CoordenadorEquipes& instance();

  // The plan, one of its fronts and the instruction; answers the started task.
  using IniciarTrabalhador =
      std::function<base::Tarefa<Tarefa>(const PlanoDeEquipe&, const FrenteDaEquipe&, std::string instrucao)>;
  IniciarTrabalhador iniciarTrabalhador;

  std::vector<PlanoDeEquipe> planos;

  base::Tarefa<void> carregar();
  // Its pending saves and starts.
  base::Tarefa<void> aguardarPendencias();
  // Follows a finished task into the plan whose front it ran, and starts the
  // fronts that were waiting for it.
  void sincronizarTarefa(const Tarefa& tarefa);

  // Takes a new plan after checking it: front ids present, distinct and
  // plain; dependencies on fronts of the plan and without cycles; no path
  // owned by two fronts; no other active team in the conversation. Throws
  // std::invalid_argument with a text for the model otherwise.
  void adicionar(PlanoDeEquipe plano);
  // Starts every pending front whose dependencies are done; the tasks started.
  base::Tarefa<std::vector<Tarefa>> iniciarProntas(std::string id);
  // The conversation's newest team.
  const PlanoDeEquipe* porConversa(const std::string& conversaId) const;
  void registrarMensagem(const std::string& id, MensagemDaEquipe mensagem);

private:
  PlanoDeEquipe* achar(const std::string& id);
  base::EscopoDeTarefas escopo_;
};

} // namespace zerezi
