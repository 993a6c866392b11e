// The schedule: which automations are due, their dispatch to the runner, the
// next time of each, and the end of a run.
#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/automacoes/automacoes.hpp"
#include "core/automacoes/automacoes_privado.hpp"
#include "data/log_local.hpp"

namespace zerezi {

namespace {

using automacoes_detalhe::textoDaFalha;

std::optional<std::int64_t> periodoMs(const Automacao& a) {
  switch (a.frequencia) {
  case FrequenciaAutomacao::umaVez: return std::nullopt;
  case FrequenciaAutomacao::aCadaHora:
    return std::int64_t{std::clamp(a.intervaloMinutos, 15, 525'600)} * 60'000;
  case FrequenciaAutomacao::diariamente: return std::int64_t{86'400'000};
  case FrequenciaAutomacao::semanalmente: return std::int64_t{604'800'000};
  }
  return std::nullopt;
}

// Holds an id in the dispatch set until the dispatch ends, however it ends.
struct EmDespacho {
  std::set<std::string>& ids;
  std::string id;
  ~EmDespacho() { ids.erase(id); }
};

} // namespace

std::int64_t Automacoes::proximaDepois(const Automacao& a, std::int64_t depois) {
  const auto periodo = periodoMs(a);
  if (!periodo) return a.proximaExecucao;
  // Fixed steps from the scheduled time, not from the present: a daily one
  // keeps its instant, so its clock time moves across a daylight-saving change.
  std::int64_t passos = 1;
  if (depois >= a.proximaExecucao) passos = (depois - a.proximaExecucao) / *periodo + 1;
  return a.proximaExecucao + passos * *periodo;
}

base::Tarefa<void> Automacoes::verificarVencidas() {
  const std::int64_t agora = agoraMs();
  std::vector<std::string> vencidas;
  for (const auto& a : lista_)
    if (a.ativa && !a.executando && a.proximaExecucao <= agora) vencidas.push_back(a.id);
  for (const auto& id : vencidas) co_await _despachar(id, agora, false);
}

base::Tarefa<void> Automacoes::executarAgora(std::string id) {
  if (!_achar(id)) co_return;
  co_await _despachar(std::move(id), agoraMs(), true);
}

base::Tarefa<void> Automacoes::_despachar(std::string id, std::int64_t quando, bool forcado) {
  if (!executor) co_return;
  Automacao* a = _achar(id);
  if (!a) co_return;
  if (podeDespachar && podeDespachar(*a) == std::optional<bool>(false)) co_return;
  // One that came from the account waits until the person switches it on here.
  if (!ligadaAqui(id)) co_return;
  if (!emDespacho_.insert(id).second) co_return;
  EmDespacho guarda{emDespacho_, id};

  a->atrasada = forcado ? false : atrasadasNoInicio_.erase(id) > 0;
  std::exception_ptr falha;
  try {
    a->executando = true;
    a->ultimaExecucao = quando;
    a->ultimoEstado = "iniciando";
    a->execucoes += 1;
    if (!forcado) {
      if (a->frequencia == FrequenciaAutomacao::umaVez) a->ativa = false;
      else a->proximaExecucao = proximaDepois(*a, quando);
    }
    const Automacao paraRodar = *a;
    co_await _concluirMudanca();

    auto iniciar = executor(paraRodar);
    std::string tarefaId = co_await std::move(iniciar);
    // The list may have changed while the runner started the task.
    if (Automacao* depois = _achar(id)) {
      depois->ultimaTarefaId = std::move(tarefaId);
      depois->ultimoEstado = "rodando";
      co_await _concluirMudanca();
    }
  } catch (...) {
    falha = std::current_exception();
  }
  if (!falha) co_return;

  // The slot is used up: the counter, the last-run time and the moved
  // schedule stay.
  Automacao* depois = _achar(id);
  if (depois) {
    depois->executando = false;
    depois->ultimoEstado = "falhou ao iniciar";
  }
  std::exception_ptr falhaDoSalvamento;
  try {
    co_await _persistir();
  } catch (...) {
    falhaDoSalvamento = std::current_exception();
  }
  notifyListeners();
  LogLocal::instance().registrar("automacao_falhou_ao_iniciar",
                                 nlohmann::json{{"automacao", id}, {"erro", textoDaFalha(falha)}}, NivelDoLog::erro);
  if (falhaDoSalvamento) std::rethrow_exception(falhaDoSalvamento);
}

base::Tarefa<void> Automacoes::registrarConclusao(std::string tarefaId, std::string estado) {
  // An automation that never ran has no task id, and no task is one.
  if (tarefaId.empty()) co_return;
  auto it = std::find_if(lista_.begin(), lista_.end(), [&](const Automacao& a) { return a.ultimaTarefaId == tarefaId; });
  if (it == lista_.end()) co_return;
  it->executando = false;
  it->ultimoEstado = std::move(estado);
  co_await _concluirMudanca();
}

base::Tarefa<void> Automacoes::registrarRetomada(std::string id) {
  Automacao* a = _achar(id);
  if (!a) co_return;
  a->executando = true;
  a->ultimoEstado = "rodando";
  co_await _persistir();
  notifyListeners();
}

} // namespace zerezi
