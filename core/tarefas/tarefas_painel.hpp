#pragma once
// What the tasks panel shows of the registry and of the chat's messages:
// which tasks and task executions belong to its conversation, which of them
// are current and which finished. Pure: nothing here changes its input.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zerezi {
class Message;
struct EventoTarefa;
struct Tarefa;
namespace tarefas_painel {

// ---- background tasks ----
// The registry's records are observed, not copied: a worker keeps up to 200
// events and the panel reads the account's tasks on every change.
using Tarefas_ = std::vector<const Tarefa*>;
// Every task with `todas`; else those of the trimmed conversation id (none
// for a blank one).
Tarefas_ tarefasVisiveisParaConversa(const Tarefas_& tarefas, const std::optional<std::string>& conversaId, bool todas);
// Running or paused.
Tarefas_ tarefasAtuaisParaConversa(const Tarefas_& tarefas, const std::optional<std::string>& conversaId, bool todas);
// Ended, failed or stopped.
Tarefas_ tarefasHistoricasParaConversa(const Tarefas_& tarefas, const std::optional<std::string>& conversaId,
                                       bool todas);
// Failed, or ended with an exit code other than 0.
bool tarefaFalhou(const Tarefa& tarefa);
// Start to end, or to `agoraMs` while it has no end.
std::int64_t duracaoDaTarefaMs(const Tarefa& tarefa, std::int64_t agoraMs);
// "42s" under a minute, else "3min 5s".
std::string tempoDaTarefa(std::int64_t duracaoMs);
// A tab's counter: none at 0, "99+" from 100 on.
std::string contadorDaAba(std::size_t n);
// "1200", or "1200/5000" with a budget.
std::string tokensDaTarefa(const Tarefa& tarefa);
// The label of an event; the reduced-priority one is named in the interface
// language without the texts table.
std::string rotuloDoEventoTarefa(const EventoTarefa& evento, const std::string& idioma);

// ---- tabs ----
inline constexpr const char* kAbasDasTarefas[] = {"agora", "longa", "historico", "automacoes", "paralelas"};
// The index of a tab id; none for an unknown one.
std::optional<int> indiceDaAba(const std::optional<std::string>& id);

// ---- task executions (assistant messages with a task record) ----
// The record's update time when set, else the message's.
std::int64_t momentoDaExecucao(const Message& mensagem);
// The message's task record is at a running stage and the message still streams.
bool execucaoEstaViva(const Message& mensagem);
std::vector<Message> execucoesVisiveisParaConversa(const std::vector<Message>& mensagens,
                                                   const std::optional<std::string>& conversaId, bool todas);
// One message per chain of resumed executions (the newest moment wins, the
// later in the input on a tie), newest first.
std::vector<Message> execucoesAgrupadasParaConversa(const std::vector<Message>& mensagens,
                                                    const std::optional<std::string>& conversaId, bool todas);
std::vector<Message> execucoesAtuaisParaConversa(const std::vector<Message>& mensagens,
                                                 const std::optional<std::string>& conversaId, bool todas);
// Older answers recorded their actions but no task record: one made-up
// execution per such answer (id + "-indice-legado"), newest created first,
// so that the history shows them. Nothing of this is stored.
std::vector<Message> execucoesLegadasIndexadasParaConversa(const std::vector<Message>& mensagens,
                                                           const std::optional<std::string>& conversaId, bool todas);

} // namespace tarefas_painel
} // namespace zerezi
