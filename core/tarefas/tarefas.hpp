#pragma once
// The task state: command tasks and delegated agent workers. The
// application state gives it the worker operations and the visibility of
// conversation ids; the conversation-status watcher listens to it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string_view>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"
#include "core/tarefas/isolamento_tarefa.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"
#include "data/preferencias/store_entregue.hpp"

namespace zerezi {

class ClienteSsh;
class Db;
class Terminal;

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
  // The AI asked for it (the whole permission gate), not the person.
  bool porIA = true;
};

// What a task's launcher prints itself: the first 16,384 bytes of its
// standard output and error together.
struct SaidaDoIniciador {
  static constexpr std::size_t kCapacidade = 16384;
  std::string bytes;
  void acrescentar(std::string_view pedaco);
  std::string texto() const;
};

// The tasks worth following, in this order: running ones, then paused ones,
// then the rest, each group in the given order; command tasks only unless
// `incluirAgentes`; at most `limite` (clamped to 0..50).
std::vector<Tarefa> tarefasParaAcompanhar(const std::vector<Tarefa>& tarefas, bool incluirAgentes = false,
                                          int limite = 4);

namespace tarefas {

// A POSIX single-quoted shell word.
std::string _literalShell(const std::string& texto);
// The wrapper that runs command.sh into output.log and publishes the exit
// status into exit.code in one move.
std::string scriptRunSh(const std::string& comandoSh, const std::string& saidaLog, const std::string& codigoSaida);
// The pids of the tree under `raiz` in a `ps -axo pid=,ppid=` listing, every
// descendant before its parent and the root last.
std::vector<long long> pidsParaEncerrar(const std::string& listagem, long long raiz);
// Measurements of the tree under `raiz` in `ps -axo pid=,ppid=[,value=]`
// listings: processes (root included), resident bytes, share of the computer.
long long processosArvoreUnix(const std::string& listagem, long long raiz);
long long memoriaArvoreUnixBytes(const std::string& listagem, long long raiz);
double cpuArvorePercentual(const std::string& listagem, long long raiz, int processadores);
// The unit a command task runs in under `limites`, for
// isolamento_tarefa::argumentosSystemdRun.
isolamento_tarefa::PedidoSystemdRun pedidoSystemdRun(const std::string& id, const std::string& pasta,
                                                    const LimitesTarefaLonga& limites, bool semRede,
                                                    const std::string& runSh, int processadores);

// The files on the host through which a protected task's command leads a
// process group of its own (absolute paths).
struct ArquivosDoGrupoRemoto {
  std::string pid;
  std::string liberacao;
};
// An SSH task: the command line inside its run.sh, the user-unit launcher
// lines and the whole setup script sent to the host (the command travels as
// Base64, the folder as one quoted word). With `grupo` the line runs held in
// its own process group.
std::string linhaDeLancamentoRemota(const std::string& id, const std::string& pasta, int nice,
                                    const std::optional<ArquivosDoGrupoRemoto>& grupo = std::nullopt);
std::string scriptIniciarSystemdRemoto(const std::string& id, const LimitesTarefaLonga& limites, bool semRede);
std::string scriptPreparoRemoto(const std::string& id, const std::string& comando, const std::string& pasta,
                                const LimitesTarefaLonga& limites, bool systemd, bool semRede,
                                const std::optional<ArquivosDoGrupoRemoto>& grupo = std::nullopt);
// One check's answer: "RC:<status>" when the exit file is there, then
// "\nOUT:" and the log's tail.
struct VerificacaoRemota {
  std::optional<int> codigo;
  std::optional<std::string> cauda;
};
VerificacaoRemota lerVerificacaoRemota(const std::string& texto);

struct ResultadoComPrazo {
  int codigo = 0;
  std::string erro;
  std::string saida;
};
// A program started directly, its output read whole; none past the deadline
// (then SIGKILL). A program that cannot start throws.
base::Tarefa<std::optional<ResultadoComPrazo>> _executarProcessoComPrazo(std::string programa,
                                                                         std::vector<std::string> argumentos,
                                                                         std::chrono::milliseconds prazo);

} // namespace tarefas

class Tarefas : public base::Ouvivel {
public:
  static Tarefas& instance();

  Tarefas();
  ~Tarefas() override;
  Tarefas(const Tarefas&) = delete;
  Tarefas& operator=(const Tarefas&) = delete;

  // The settings the limits, the focus profile and the owner key are read
  // from, handed in by start-up; read before, it throws.
  void usar(Store& store) { store_.usar(store); }
  void soltar() { store_.soltar(); }
  Store& store() const { return *store_; }

  // ---- hooks given by the application state ----
  std::function<base::Tarefa<void>(Tarefa)> executarTrabalhador;
  // Guide and resume give true when the worker took the text up again.
  std::function<base::Tarefa<bool>(Tarefa, std::string texto)> orientarTrabalhador;
  std::function<base::Tarefa<bool>(Tarefa)> retomarTrabalhador;
  std::function<base::Tarefa<bool>(Tarefa)> pausarTrabalhador;
  std::function<base::Tarefa<void>(Tarefa)> cancelarTrabalhador;
  std::function<base::Tarefa<nlohmann::json>(std::string conversaId)> fotografarDelegacao;
  // The account of a stored conversation, none when there is no such
  // conversation: a task never starts in another account's conversation.
  std::function<base::Tarefa<std::optional<std::string>>(std::string conversaId)> contaDaConversa;
  // The signed-in account's owner key (the application state's store);
  // without the hook, the handed store's.
  std::function<std::string()> chaveDoDono;
  // The local account (`conta_local`) of the same store.
  std::function<std::string()> contaLocal;
  std::string chaveDoDonoAtual() const;
  // Whether a conversation id belongs to the current account's list.
  std::function<bool(const std::string& conversaId)> visivel;
  // Called with every concluded task (by this registry and the tool executor).
  static std::function<void(const Tarefa&)>& aoConcluir();

  std::vector<Tarefa> lista;

  base::Tarefa<void> carregarComandos();
  // Workers are rebuilt from their child conversations in `db` (none: only
  // the stored records); one that was running comes back stopped and its
  // conversation "interrompida".
  base::Tarefa<void> carregarAgentes(Db* db = nullptr);
  // Stops every running or paused task of the signed-in account and waits
  // for their watching work to end.
  base::Tarefa<void> pararTudo();
  // Freezes a running command's whole process tree, or pauses a worker;
  // false for anything else.
  base::Tarefa<bool> pausar(std::string id);
  // Lets a paused command run again under the current limits, or a paused
  // worker take up its work from its last checkpoint.
  base::Tarefa<bool> retomar(std::string id);

  // ---- task files ----
  // The tasks folder (0700), created on every call.
  std::string _raiz() const;
  // Queues a full write of both task files; completes when it was written.
  base::Tarefa<void> _persistir();
  base::Tarefa<void> _persistirAgora();
  // Appends one event, keeping the newest 200.
  void _adicionarEvento(Tarefa& tarefa, std::string tipo, std::string rotulo, std::string detalhe = {});
  // Raises the task-end callback for the registry's own, current record.
  void _notificarConclusaoSeCanonica(const Tarefa& tarefa);
  // Throws the account-changed state error unless the task is the account's.
  void _exigirDono(const Tarefa& tarefa) const;
  // Completes when none of these tasks has watching work left; 60 s at most.
  base::Tarefa<void> _drenarMonitores(std::set<std::string> ids);
  // For tests: where the task folder lives instead of the support folder.
  void definirRaizParaTestes(std::string raiz) { raizDeTestes_ = std::move(raiz); }
  // For tests: the pulse interval of the local watch.
  std::chrono::milliseconds intervaloDoMonitor{1000};
  // For tests: the interval of the SSH task check.
  std::chrono::milliseconds intervaloDoMonitorRemoto{3000};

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
  // `nota` is what the output gets to say who stopped it.
  base::Tarefa<bool> parar(std::string id, std::string nota = "\n[parada por você]\n");
  // Hands a worker new guidance, which reopens a paused, finished or failed
  // one; false for a stopped one or any other task. When the guide hook
  // refuses or raises, the worker's state and end are put back as they were
  // (a raise then reaches the caller).
  base::Tarefa<bool> orientar(std::string id, std::string orientacao);
  // Adds the tokens of one answer to the worker of that child conversation
  // (a spent budget leaves the event "orcamento" and is saved); true when
  // its budget is used up.
  bool registrarUsoAgente(const std::string& conversaFilhaId, std::int64_t tokens);
  // Forgets the signed-in account's finished command tasks (the tasks
  // panel's clean-up); workers and other accounts' tasks stay.
  void limparTerminadas();
  // ---- the chosen resource profile on running work (the long-missions page) ----
  // Pauses the account's running commands and lets as many run again as the
  // current limits allow per place; the others stay paused and their visible
  // conversations' missions pause. Answers how many stay paused; 0 at once
  // while another application runs. Throws when a task of the account could
  // not be paused.
  base::Tarefa<int> aplicarPerfilAoTrabalhoAtual();
  // The account's running or paused tasks whose admitted priority differs
  // from the one asked for.
  int prioridadesParciaisDaConta() const;
  bool aplicandoPerfil() const { return aplicandoPerfil_; }

  // Every task, newest first.
  std::vector<Tarefa> tudo() const;
  std::vector<Tarefa> daConversa(const std::string& conversaId) const;

  // ---- focus mode ----
  // Switches to the focus profile and pauses the account's running local
  // tasks (and their conversations' missions); one protection at a time.
  base::Tarefa<void> protegerPcPorTravamento();
  // One resource sample of a running local command (at most every 10 s).
  base::Tarefa<void> _medirRecursos(std::string id);
  std::optional<double> _tamanhoSaidaMb(const Tarefa& tarefa) const;

  // ---- parallel workers ----
  // Checks a parallel task's git area before it starts; throws with the
  // reason when the area is not as recorded. Without it nothing is checked.
  std::function<base::Tarefa<void>(const Tarefa&)> validarAreaParalela;
  // A worker that works in its own git area (`area`: the area's compact JSON
  // with its "id"): created paused in the queue and dispatched when a slot
  // is free.
  base::Tarefa<Tarefa> iniciarTrabalhadorParalelo(std::string conversaId, std::string pedido, std::string titulo,
                                                  std::string area, std::string escopo = {},
                                                  std::map<std::string, std::string> permissoesHerdadas = {});
  // Starts queued parallel tasks of the signed-in account, oldest first,
  // while there are slots; a task that cannot start is paused with why.
  base::Tarefa<void> despacharParalelas();
  bool _temVagaParalela(const Tarefa& tarefa) const;
  std::vector<Tarefa> filaParalelaDaConta() const;
  int limiteParalelas() const;
  // Running workers one conversation may have at once.
  static constexpr int kTrabalhadoresPorConversa = 4;
  // The task's 0-based place in the account's queue; none when no forecast
  // makes sense (previsao_paralelas.cpp).
  std::optional<int> posicaoEstimadaNaFilaParalela(const Tarefa& tarefa) const;
  // Puts a paused parallel task back in the queue.
  base::Tarefa<bool> enfileirarParalela(std::string id);
  // The work area of the parallel task whose worker talks in that child
  // conversation (its record's JSON); none for any other conversation.
  std::optional<std::string> areaParalelaDaConversa(const std::string& conversaFilhaId) const;
  // Takes a task waiting for a slot out of the queue, stopped.
  base::Tarefa<bool> cancelarParalelaNaFila(std::string id);
  // Records a worker's end unless it was stopped or paused meanwhile, then
  // dispatches the queue again.
  base::Tarefa<void> concluirAgente(std::string id, EstadoTarefa estado, std::string texto, std::string modelo = {});

  // Records the end of a task and calls the concluded-task hook.
  void concluir(const std::string& id, EstadoTarefa estado, std::string saida = {});

  const Tarefa* porId(const std::string& id) const;
  // Reads a local command's log into its record now, not at the next
  // watch pulse: whoever asks to see a task sees what it printed so far.
  void atualizarSaida(const std::string& id);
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
  // Newest first, as `tudo`.
  std::vector<Tarefa> daContaAtual() const;

  struct Estado;
  struct Lancador;
  // The watch timer's entry.
  void pulsarParaMonitor(const std::string& id);

private:
  bool aplicandoPerfil_ = false;
  StoreEntregue store_{"Tarefas"};
  void _validarRecursosAntesDeIniciar(const std::string& pasta);
  // Remote tasks running on the terminal's host within the host's limits.
  void _validarVagaNoHost(const Terminal* terminal);
  base::Tarefa<void> _pararArvoreLocal(long long pid);
  // Commands
  base::Tarefa<void> _iniciarLocal(std::string id, std::string pasta, std::string escopo);
  void _falhouAoIniciar(const std::string& id, const std::string& falha);
  base::Tarefa<void> _aguardarLancador(std::string id, std::shared_ptr<Lancador> lancador);
  void _monitorarLocal(const std::string& id);
  void _pulsarLocal(const std::string& id);
  bool _monitorAtivo(const std::string& id, std::uint64_t serie) const;
  base::Tarefa<void> _verificarTarefaLocal(std::string id);
  base::Tarefa<bool> _concluirLocalSeDisponivel(std::string id, std::uint64_t serie);
  base::Tarefa<void> _encerrou(std::string id, int codigo);
  void _lerSaida(Tarefa& tarefa);
  void _aplicarSaida(Tarefa& tarefa, std::string buffer);
  void _limparMonitor(const std::string& id);
  void _registrarFalhaMonitor(const Tarefa& tarefa, const std::string& falha);
  void _acompanhar(const std::string& id, base::Tarefa<void> trabalho, std::string oque);
  base::Tarefa<bool> _controlarFocoComando(std::string id, bool pausar);
  base::Tarefa<void> _pararComando(std::string id);
  // A paused worker through the resume hook; a parallel one only into a free slot.
  base::Tarefa<bool> _retomarAgente(std::string id);
  // Cancels a worker's child conversation, then marks it stopped by the
  // person; a parallel one that never started only leaves the queue.
  base::Tarefa<bool> _pararAgente(std::string id);
  // SSH tasks
  base::Tarefa<void> _iniciarRemota(std::string id, std::string pasta, std::string escopo);
  base::Tarefa<bool> _suportaSystemdRemoto(ClienteSsh* cliente, bool redeBloqueada);
  void _monitorarRemota(const std::string& id);
  base::Tarefa<void> _verificarTarefaRemota(std::string id);
  base::Tarefa<void> _pararArvoreRemota(std::string id);
  // Ends and checks a protected remote task's process group, then forgets it.
  base::Tarefa<void> _pararGrupoRemoto(std::string id);
  base::Tarefa<bool> _controlarFocoRemoto(std::string id, bool pausar);
  base::Tarefa<std::optional<long long>> _memoriaRemotaAoRetomar(std::string id);
  // One measurement of the host and the task's tree with the ceilings;
  // true when it ended the task.
  base::Tarefa<bool> _medirRecursosRemotos(std::string id);
  // Ceilings
  base::Tarefa<bool> _discoAbaixoDaReserva(std::string id);
  base::Tarefa<bool> _memoriaAcimaDoTeto(std::string id);
  base::Tarefa<bool> _cpuAcimaDoTeto(std::string id);
  base::Tarefa<bool> _processosAcimaDoTeto(std::string id);
  base::Tarefa<void> _interromperPorRecurso(std::string id, std::string evento, std::string texto);
  LimitesTarefaLonga _limites(Tarefa& tarefa);
  void _recuperar(Tarefa& tarefa);
  base::Tarefa<void> _carregar(bool agentes, Db* db);
  // The workers of the child conversations in `db`, oldest first, each
  // completed by its stored record, then the parallel tasks that never got one.
  base::Tarefa<std::vector<Tarefa>> _reconstruirTrabalhadores(Db& db, std::vector<Tarefa> salvos);
  Tarefa* achar(const std::string& id);
  Tarefa& adicionar(Tarefa tarefa);

  bool despachando_ = false;
  bool protegendo_ = false;
  std::unique_ptr<Estado> estado_;
  std::string raizDeTestes_;
  std::uint64_t proximaSerie_ = 1;
  base::EscopoDeTarefas escopo_;
};

} // namespace zerezi
