#pragma once
// The task execution record across one coding turn: opened from the request,
// the tool loop's completion check, and the closing with the completion
// audit once the answer has streamed.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/governanca/conclusao/auditoria_da_tarefa.hpp"
#include "data/registros/message.hpp"
#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

class AreaIsoladaDeTarefa;
struct Projeto;

class MetricasCoding;

namespace turnos {

// Marks a record whose turn edits a local project itself, without an
// isolated work area, so its card says where the changes land.
void marcarEdicaoDireta(ExecucaoDaTarefa& execucao, const std::optional<Projeto>& projeto, bool isolamentoGit);

// Records in the task record the isolated area a turn works in: its kind,
// label and destination, promotion state "trabalhando", no direct edit.
void registrarAreaIsolada(ExecucaoDaTarefa& execucao, const AreaIsoladaDeTarefa& area, std::int64_t agora);

// What the end of a turn made of its isolated area, for the closing.
struct DesfechoDaArea {
  bool houveArea = false;
  bool ok = true; // true without an area
  std::string motivo;
  std::vector<std::string> promovidos;
  // A failed promotion: what the record keeps as pending and as safe point.
  std::string pendenciaDaPromocao;
  std::string pontoSeguroDaPromocao;
};

// The results of the earlier passes of a turn, as the tool loop sees them.
std::vector<RespostaFerramenta> respostasDasAcoes(const std::vector<AcaoDaIa>& acoes);

// The loop's completion check over every result of the turn so far: the
// blocking reasons, with the demands of the message's record (none without one).
std::vector<std::string> pendenciasDaConclusao(const std::optional<ExecucaoDaTarefa>& execucao,
                                               std::vector<RespostaFerramenta> respostas);

// The provider's sign that the model only announced an action: a record
// without actions waits for the person to continue.
void aguardarContinuacao(Message& resposta, std::int64_t agora);

// Closes the message's record by its final status ("completed", "cancelled",
// "failed", …): a completed turn is audited and may become "blocked" with
// "verificacao_pendente: …"; any other turn gets a proof that is never
// valid. Nothing without a record. Gives the audit of the actions the
// reports count.
// A turn with an isolated area whose changes did not reach the project
// closes blocked when completed, and stays resumable otherwise. `falha`,
// the failure that ended the turn, says by its status and kind whether a
// failed turn may resume; without it the stored error text is read.
std::optional<AuditoriaDaTarefa> fecharExecucao(Message& resposta, std::int64_t agora, bool ferramentasDeCodigo,
                                                const DesfechoDaArea& area = {}, std::exception_ptr falha = nullptr);

// Leaves the metric event of a closed coding turn (`auditoria` is what
// fecharExecucao gave). A failure to store it is logged; the turn goes on.
base::Tarefa<void> registrarMetricasDoTurno(MetricasCoding& metricas, const Message& resposta,
                                            const AuditoriaDaTarefa& auditoria, int rodadas,
                                            std::optional<std::int64_t> custoCentavos);

// Whether a route's tools let the model work on the project's files.
bool ofereceFerramentasDeCodigo(const std::vector<FerramentaSpec>& ferramentas);

} // namespace turnos
} // namespace zerezi
