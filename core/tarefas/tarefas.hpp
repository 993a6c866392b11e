#pragma once
// The task state: command tasks and delegated agent workers. The
// application state gives it the worker operations and the visibility of
// conversation ids; the conversation-status watcher listens to it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/tarefas/tarefa.hpp"

namespace zerezi {

// How a command task starts.
struct InicioDeComando {
  std::optional<std::string> pasta;
  std::string escopo;
  // The caller awaits the end itself and must see it before anyone else.
  bool protegerConclusao = false;
  bool execucaoBasicaDeRevisao = false;
  std::optional<long long> duracaoEstimadaSegundos;
  // The folder is on the conversation's SSH host.
  bool remoto = false;
};

// The tasks worth following, in this order: running ones, then paused ones,
// then the rest, each group in the given order; command tasks only unless
// `incluirAgentes`; at most `limite` (clamped to 0..50).
std::vector<Tarefa> tarefasParaAcompanhar(const std::vector<Tarefa>& tarefas, bool incluirAgentes = false,
                                          int limite = 4);

class Tarefas : public base::Ouvivel {
public:
  static Tarefas& instance();

  Tarefas();
  ~Tarefas() override;
  Tarefas(const Tarefas&) = delete;
  Tarefas& operator=(const Tarefas&) = delete;

  // ---- hooks given by the application state ----
  std::function<base::Tarefa<void>(Tarefa)> executarTrabalhador;
  std::function<base::Tarefa<void>(Tarefa, std::string texto)> orientarTrabalhador;
  std::function<base::Tarefa<void>(Tarefa)> retomarTrabalhador;
  std::function<base::Tarefa<bool>(Tarefa)> pausarTrabalhador;
  std::function<base::Tarefa<void>(Tarefa)> cancelarTrabalhador;
  std::function<base::Tarefa<nlohmann::json>(std::string conversaId)> fotografarDelegacao;
  // Whether a conversation id belongs to the current account's list.
  std::function<bool(const std::string& conversaId)> visivel;
  // Called with every concluded task (by this registry and the tool executor).
  static std::function<void(const Tarefa&)>& aoConcluir();

  std::vector<Tarefa> lista;

  base::Tarefa<void> carregarComandos();
  base::Tarefa<void> carregarAgentes();
  // Marks every running task cancelled.
  base::Tarefa<void> pararTudo();

  // Records a worker, starts it through `executarTrabalhador` and answers
  // its record. Throws with a text for the model without that hook, or when
  // 4 workers of the conversation, or 8 in all, already run.
  base::Tarefa<Tarefa> iniciarTrabalhador(std::string conversaId, std::string instrucao, std::string titulo,
                                          std::string escopo, std::int64_t orcamentoTokens,
                                          std::map<std::string, std::string> permissoesHerdadas,
                                          std::string perfil, std::string provedorId = {},
                                          std::string modelo = {});

  // A shell command the AI asked for, run in the background in `pasta` (none:
  // this process's folder) once the permission gate lets it, its output
  // collected into the record. Answers the record as it starts.

  base::Tarefa<Tarefa> iniciar(std::string comando, std::string conversaId, std::string titulo,
                               InicioDeComando opcoes = {});
  // Ends a running or paused command task with everything it started, or
  // cancels a worker; true when something was stopped.
  base::Tarefa<bool> parar(std::string id);
  // Hands a running or paused worker new guidance, a paused one running
  // again; false for any other task.
  base::Tarefa<bool> orientar(std::string id, std::string orientacao);
  // Adds the tokens of one answer to the worker of that child conversation;
  // true when its budget is used up.
  bool registrarUsoAgente(const std::string& conversaFilhaId, std::int64_t tokens);
  // Every task, newest first.
  std::vector<Tarefa> tudo() const;
  std::vector<Tarefa> daConversa(const std::string& conversaId) const;

  // Records the end of a task and calls the concluded-task hook.
  void concluir(const std::string& id, EstadoTarefa estado, std::string saida = {});

  const Tarefa* porId(const std::string& id) const;
  // The agent worker whose child conversation this is.
  const Tarefa* porConversaFilha(const std::string& conversaId) const;
  // Adds an event to the worker whose child conversation this is; nothing
  // for any other conversation.
  void registrarEventoDaConversaFilha(const std::string& conversaFilhaId, std::string tipo, std::string rotulo,
                                      std::string detalhe = {});
  // Gives the tasks of owner `de` to owner `para` (owners, not keys).
  void adotarTarefasConvidadas(const std::string& de, const std::string& para);
  // Tasks of conversations the visibility predicate lets through.
  std::vector<Tarefa> visiveis() const;
  // False for an empty id or without the visibility predicate.
  bool conversaVisivel(const std::string& conversaId) const;
  // The signed-in account's tasks: its owner key, or no key and a visible conversation.
  bool pertenceAContaAtual(const Tarefa& tarefa) const;
  std::vector<Tarefa> daContaAtual() const;

private:
  struct Processo;
  base::Tarefa<void> acompanhar(std::string id, std::shared_ptr<Processo> processo);
  // Sends every running command's process group the end signal.
  void encerrarProcessos();
  Tarefa* achar(const std::string& id);

  std::map<std::string, std::shared_ptr<Processo>> processos_;
  base::EscopoDeTarefas escopo_;
};

} // namespace zerezi
