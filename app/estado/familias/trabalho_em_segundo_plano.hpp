#pragma once
// What the application state keeps of background tasks, delegated workers,
// long missions and the executor channel.
#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"
#include "core/tarefas/trabalho_na_lista.hpp"

namespace zerezi {

class ContentPart;
class Conversation;
class ExecucaoDaTarefa;
class Message;
class ProviderProfile;
class ZiVidu;
struct MissaoLonga;
struct PoliticaMissaoLonga;

// The last refusal of a resume: a transitory one may succeed later; any
// other needs the person.
struct RecusaDaRetomada {
  std::string motivo;
  bool transitoria = false;
};

// What a coding turn's start did to the conversation's mission.
enum class CicloDoTurno { semMissao, iniciado, semVaga };

struct OpcoesDaRetomada {
  bool aguardarConclusao = true;
  // Given by the automatic continuation of a mission: the resume is refused
  // once the mission moved on.
  std::optional<std::int64_t> cicloEsperado;
  std::optional<std::string> missaoEsperadaId;
};

// The execution a resumed turn continues (as its JSON) and the message that
// held it.
struct RetomadaPendente {
  std::string execucao;
  std::string mensagemId;
};

// Whether a reply written into a notice conversation may go to the agent
// that raised the notice: a synced conversation of the account with its
// server copy, text only.
bool avisoPodeIrAoAgenteDaVps(const Conversation& conversa, bool temAnexos, const std::string& texto);

class TrabalhoEmSegundoPlano : public FamiliaDoEstado<TrabalhoEmSegundoPlano> {
public:
  // ---- the hand-off to the account's agent (entrega_ao_agente.cpp) ----
  // Called with the person's message just stored; true only when the agent
  // answered it through the older route (the local model then stays quiet).
  // What came of it waits in `encaminhamentosDosAvisos` for the turn.
  base::Tarefa<bool> _entregarAoAgenteDaVps(Conversation conversa, std::string texto, std::vector<ContentPart> anexos,
                                            std::string mensagemId);
  base::Tarefa<bool> _avisoPeloCaminhoAntigo(ZiVidu& cliente, ProviderProfile provedor, Conversation conversa,
                                             std::string texto);

  // Marks the messages a previous run left in progress as interrupted and
  // saves them.
  base::Tarefa<void> recuperarExecucoesInterrompidas();
  // Conversation id -> work, from the running and failed tasks.
  std::map<std::string, TrabalhoNaLista> trabalhoDeTarefasNaLista() const;
  // Conversations with running sessions or moving queues.
  int quantidadeConversasComTrabalhoAtivo() const;
  base::Tarefa<bool> aceitarPareamentoExecutor(std::string conversa, std::string pareamento, std::string segredo);
  void _recuperarMissoesLongas();
  void _registrarExecutoresDeHook();

  // ---- driving long missions (missao_no_estado.cpp) ----
  // Missions changed: the views repaint and the queues may start a turn.
  void _aoMudarMissoesLongas();
  // Before a coding turn: starts or continues the conversation's mission
  // cycle; `semVaga` when every mission slot is taken (the turn waits in the
  // queue). Raises ErroDeEstadoDaMissao when the project or executor changed.
  base::Tarefa<CicloDoTurno> _iniciarCicloDaMissao(Conversation conversa, std::string textoDoTurno, bool retomada,
                                                  std::string ultimoTexto, std::vector<std::string> criterios,
                                                  std::string modelo);
  // A conversation whose coding order found every mission slot taken and
  // still would (the queue leaves it until a mission changes).
  bool _aguardaVagaDeMissao(const std::string& conversaId);
  // The queues were forgotten (another owner): so is who waited for a slot.
  void _esquecerEsperasDeVaga() { esperandoVaga_.clear(); }
  // At the end of a coding turn: closes the mission's pending tasks when the
  // answer completed and gives the ids of the conversation's command tasks
  // still going that the turn (scope) started or that were just closed.
  base::Tarefa<std::vector<std::string>> _soltarProcessosEsquecidos(std::string conversaId, std::string escopo,
                                                                   bool completou);
  // What the turn engine does after a coding turn: closes the cycle and acts
  // on the decision (stop forgotten tasks, watch, continue). `falhaDoTurno`
  // is the failure that ended the turn, when there was one.
  base::Tarefa<void> _depoisDoCicloDaMissao(std::string conversaId, std::string escopo, Message final,
                                            std::optional<std::int64_t> custo, std::size_t acoesMateriais,
                                            std::exception_ptr falhaDoTurno = nullptr);
  // While the mission waits for its tasks: a task gone silent or gone from
  // the registry pauses the mission. One watch per conversation.
  base::Tarefa<void> _vigiarEsperaDeProcesso(std::string conversaId, std::string missaoId);
  // A command task of a mission ended: journals it in the cycle's answer and
  // continues the mission when nothing else is pending.
  base::Tarefa<void> _aoTerminarTarefaDaMissao(Tarefa tarefa);
  // The message takes the place of its copy in the open conversation's list.
  void _substituirMensagemMostrada(const std::string& conversaId, const Message& m);
  // The watch's round, a command's silence that counts as hung, and the wait
  // for the cycle's answer to be stored; tests shorten them.
  std::chrono::milliseconds intervaloDaVigiaDeEspera{std::chrono::seconds(15)};
  std::chrono::milliseconds limiteSemSaida{std::chrono::seconds(180)};
  std::chrono::milliseconds esperaDaRespostaDoCiclo{100};

  // ---- the tasks panel's worker view (mensagens_do_trabalhador.cpp) ----
  // A worker's child conversation's messages, only for the conversation
  // that started it; empty for anything else.
  base::Tarefa<std::vector<Message>> mensagensDoTrabalhador(Tarefa tarefa);

  // ---- resuming an interrupted coding task (retomada_da_tarefa.cpp) ----
  // Starts a turn that continues the execution of message `mensagemId`; false
  // after recording why not (recusaDaRetomada).
  base::Tarefa<bool> retomarTarefa(std::string conversaId, std::string mensagemId, OpcoesDaRetomada opcoes = {});
  std::optional<RecusaDaRetomada> recusaDaRetomada(const std::string& conversaId) const;
  // The person gives up the resume point: the execution stops offering it.
  base::Tarefa<bool> cancelarRetomada(std::string conversaId, std::string mensagemId);
  // The turn engine takes the conversation's pending resume when it runs.
  std::optional<RetomadaPendente> _tomarRetomadaPendente(const std::string& conversaId);
  // Withdraws a resume that would go back to the same blocker; true when it did.
  bool _frearRetomadaRepetida(ExecucaoDaTarefa& execucao);
  PoliticaMissaoLonga politicaTarefasLongas() const;
  std::pair<std::string, std::string> _executorDaMissao(const std::string& conversaId, const Conversation& conversa) const;
  bool _vinculoDaMissaoContinuaIgual(const MissaoLonga& missao, const Conversation& conversa) const;
  bool _missaoAutomaticaAindaEAMesma(const std::string& conversaId, const std::string& mensagemId, std::int64_t ciclo,
                                     const std::string& missaoId) const;
  // One continuation per mission cycle at a time: waits for the network or
  // the SSH host, then for the conversation, and resumes.
  base::Tarefa<void> _continuarMissaoAutomaticamente(std::string conversaId, std::string mensagemId,
                                                     std::chrono::milliseconds atraso, std::int64_t ciclo,
                                                     std::string missaoId);
  base::Tarefa<bool> _sshDaMissaoDisponivel(MissaoLonga missao);
  base::Tarefa<bool> _redeDaMissaoDisponivel(MissaoLonga missao);
  base::Tarefa<void> _recuperarMissoesLongasAgora();
  // Waits between network probes and while the conversation is busy; tests
  // shorten them.
  std::chrono::milliseconds esperaDaSonda{4000};
  std::vector<std::chrono::milliseconds> atrasosDaEsperaDeInfraestrutura{
      std::chrono::seconds(8), std::chrono::seconds(15), std::chrono::seconds(30), std::chrono::seconds(60)};
  std::chrono::milliseconds intervaloDaConversaOcupada{200};
  std::chrono::milliseconds limiteDaConversaOcupada{std::chrono::hours(2)};

  // ---- the worker hooks the task registry gets at boot ----
  base::Tarefa<void> _executarTrabalhador(Tarefa tarefa);
  // True when the child conversation took the guidance (false for a
  // cancelled or missing child, or another account's task).
  base::Tarefa<bool> _orientarTrabalhador(Tarefa tarefa, std::string texto);
  // A turn of a worker's child conversation ended ("completed", "cancelled"
  // or "failed") having spent `tokens`: the worker ends with its answer and
  // the turn's error, unless guidance waits or its budget is spent (it pauses).
  void _aoTerminarTurnoDaFilha(const std::string& conversaId, const std::string& status, const std::string& resposta,
                               const std::string& erro, std::int64_t tokens);
  // A paused child gets the message to continue from its last checkpoint;
  // when it cannot take it, it stays paused and this gives false.
  base::Tarefa<bool> _retomarTrabalhador(Tarefa tarefa);
  // Stops the child conversation, waits for it and marks it paused.
  base::Tarefa<bool> _pausarTrabalhador(Tarefa tarefa);
  // Drops the child's queue, stops it and marks it cancelled.
  base::Tarefa<void> _cancelarTrabalhador(Tarefa tarefa);
  // The delegating conversation as JSON; raises when it is gone.
  base::Tarefa<nlohmann::json> _fotografarDelegacao(std::string id);

private:
  base::EscopoDeTarefas semSeguir_;
  std::map<std::string, RecusaDaRetomada> recusasDeRetomada_;
  std::map<std::string, RetomadaPendente> retomadasPendentes_;
  std::set<std::string> continuacoesEmCurso_;
  std::set<std::string> vigiasDeEspera_;
  std::set<std::string> fimDeTarefaEmCurso_;
  std::set<std::string> esperandoVaga_;
  base::Tarefa<void> _continuarMissaoUmaVez(std::string conversaId, std::string mensagemId,
                                            std::chrono::milliseconds atraso, std::int64_t ciclo, std::string missaoId);
  bool _recusarRetomada(const std::string& conversaId, std::string motivo, bool transitoria = false);
  base::Tarefa<void> _pararFilha(const std::string& filha);
  base::Tarefa<void> _marcarFilha(std::string filha, std::string estado);
};

// The request a mission cycle works on: a resume keeps the mission's own,
// else this turn's text, else the last question, else the mission's.
std::string pedidoParaCicloDaMissao(const std::string& pedidoDaMissao, const std::string& textoDoTurno, bool retomada,
                                    const std::string& ultimoTextoDoUsuario);

// The family inside the one state, for callers that include only this header.
TrabalhoEmSegundoPlano& trabalhoEmSegundoPlano(AppState& estado);
const TrabalhoEmSegundoPlano& trabalhoEmSegundoPlano(const AppState& estado);

} // namespace zerezi
