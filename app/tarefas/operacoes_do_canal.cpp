// A paired device's operations on a project's state, a task or a mission.
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/canal_do_executor.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "base/texto.hpp"
#include "core/missoes/missoes_longas.hpp"
#include "core/projetos/metricas_projeto.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/recursos_tarefa_longa.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/preferencias/store.hpp"
#include "llm/transportes/registry.hpp"

namespace zerezi {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void recusarNoCanal(const char* codigo) { throw ErroDeFormato(codigo); }

std::int64_t agoraMsDoCanal() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

constexpr const char* kOperacoesDoCanal[] = {
    "plan.execute", "project.status", "project.list",   "project.read",   "task.pause",    "task.resume",
    "task.cancel",  "mission.update", "mission.pause", "mission.resume", "mission.cancel"};
constexpr const char* kOperacoesParalelas[] = {
    "parallel.list",           "parallel.create",          "parallel.git.status",
    "parallel.git.diff",       "parallel.git.conflicts",   "parallel.git.commit",
    "parallel.git.push",       "parallel.git.pr.create",   "parallel.git.pr.diff",
    "parallel.git.pr.review",  "parallel.git.pr.comment",  "parallel.git.merge",
    "parallel.git.rebase",     "parallel.git.continue",    "parallel.git.abort",
    "parallel.git.conflict.read", "parallel.git.conflict.suggest", "parallel.git.conflict.resolve"};

// The last 30 minutes, one sample in three from the oldest: enough for the
// panel's curve at a third of the weight.
Json recursosParaOPainel(const std::string& tarefaId, std::int64_t agora) {
  Json r = Json::array();
  std::size_t posicao = 0;
  for (const auto& a : RecursosTarefaLonga::instance().de(tarefaId)) {
    if (a.quando < agora - 30 * 60 * 1000) continue;
    if (posicao++ % 3 == 0) r.push_back(a.paraPainelPareado());
  }
  return r;
}

Json entradaDaTarefa(const Tarefa& t, bool comRecursos, std::int64_t agora) {
  const char* tipo = t.agente ? "agente" : "comando";
  Json j = {{"id", t.id},
            {"title", base::aparar(t.titulo).empty() ? std::string(tipo) : t.titulo},
            {"state", nomeDoEstado(t.estado)},
            {"kind", tipo}};
  if (!t.areaParalela.empty()) {
    const Json area = Json::parse(t.areaParalela, nullptr, false);
    j["parallel"] = {{"branch", area.is_object() ? area.value("branch", std::string()) : std::string()},
                     {"baseBranch", area.is_object() ? area.value("base_branch", std::string()) : std::string()},
                     {"waitingSlot", t.aguardandoVaga}};
  }
  if (const std::string m = base::aparar(t.modelo); !m.empty()) j["model"] = m;
  if (const std::string e = base::aparar(t.escopo); !e.empty()) j["scope"] = e;
  j["tokensUsed"] = t.tokensUsados;
  if (comRecursos) j["resources"] = recursosParaOPainel(t.id, agora);
  if (t.orcamentoTokens > 0) j["tokenBudget"] = t.orcamentoTokens;
  Json eventos = Json::array();
  const std::size_t desde = t.eventos.size() > 30 ? t.eventos.size() - 30 : 0;
  for (std::size_t i = desde; i < t.eventos.size(); ++i) {
    const auto& e = t.eventos[i];
    Json ev = {{"tipo", e.tipo}, {"rotulo", e.rotulo}};
    if (!e.detalhe.empty()) ev["detalhe"] = e.detalhe;
    ev["quando"] = e.quando;
    eventos.push_back(std::move(ev));
  }
  j["events"] = std::move(eventos);
  j["startedAt"] = t.criadaEm;
  if (t.fim) j["finishedAt"] = *t.fim;
  return j;
}

Json entradaDaMissao(const MissaoLonga& m) {
  const Json guardada = m.toJson();
  auto texto = [&](const char* chave) {
    auto it = guardada.find(chave);
    return it != guardada.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  Json marcos = Json::array();
  if (auto it = guardada.find("marcos"); it != guardada.end() && it->is_array()) {
    const std::size_t desde = it->size() > 30 ? it->size() - 30 : 0;
    for (std::size_t i = desde; i < it->size(); ++i) {
      const Json& marco = (*it)[i];
      if (!marco.is_object()) continue;
      auto inteiro = [&](const char* chave) {
        auto v = marco.find(chave);
        return v != marco.end() && v->is_number_integer() ? v->get<std::int64_t>() : std::int64_t{0};
      };
      auto salvou = marco.find("checkpoint");
      marcos.push_back({{"at", inteiro("quando")},
                        {"cycle", inteiro("ciclo")},
                        {"checkpoint", salvou != marco.end() && salvou->is_boolean() && salvou->get<bool>()}});
    }
  }
  return {{"objective", texto("pedido")},
          {"state", nomeDoEstadoDaMissao(m.estado)},
          {"cycle", m.ciclo},
          {"costCentavos", m.custoCentavos},
          {"timeline", std::move(marcos)},
          {"updatedAt", m.atualizadaEm},
          {"checkpoint", texto("ultimo_checkpoint")},
          {"nextStep", m.proximoPasso},
          {"executor", texto("executor")}};
}

} // namespace

base::Tarefa<Json> CanalDoExecutor::_estadoProjetoDoCanal(Projeto projeto, std::string conversaId, ClienteSsh* ssh) {
  AppState& s = app();
  auto& tarefas = Tarefas::instance();
  const std::string chave = s.store.chaveDoDonoDasTarefas();
  if (!tarefas.conversaVisivel(conversaId)) recusarNoCanal("conversation_without_project");
  MetricasProjeto metricas;
  if (ssh) {
    auto coleta = coletarMetricasProjetoSsh(*ssh, projeto.caminho);
    metricas = co_await std::move(coleta);
  } else {
    auto coleta = coletarMetricasProjetoLocal(projeto.caminho);
    metricas = co_await std::move(coleta);
  }
  if (s.store.chaveDoDonoDasTarefas() != chave || !tarefas.conversaVisivel(conversaId))
    recusarNoCanal("account_changed");

  std::vector<Tarefa> daConta;
  for (auto& t : tarefas.daConversa(conversaId))
    if (tarefas.pertenceAContaAtual(t)) daConta.push_back(std::move(t));
  const std::vector<Tarefa> relatadas = tarefasParaAcompanhar(daConta, true, 50);
  std::vector<std::string> compartilhadas;
  if (s.store.compartilharMetricasCodigo())
    for (const auto& t : tarefasParaAcompanhar(daConta)) compartilhadas.push_back(t.id);

  Json operacoes = Json::array();
  for (const char* o : kOperacoesDoCanal) operacoes.push_back(o);
  if (projeto.onde == OndeMora::local && !ssh && Projetos::instance().daquiMesmo(projeto))
    for (const char* o : kOperacoesParalelas) operacoes.push_back(o);

  const std::int64_t agora = agoraMsDoCanal();
  Json r = {{"ok", true},
            {"operation", "project.status"},
            {"project", projeto.nome},
            {"device", g_get_host_name()},
            {"platform", "linux"},
            {"version", registry::versaoDoApp()},
            {"seenAt", agora},
            {"metrics", Json::parse(metricas.toMap().dump())},
            {"capabilities",
             {{"follow", true},
              {"control", true},
              {"execute", false},
              {"planExecution", true},
              {"operations", std::move(operacoes)}}}};
  if (auto missao = MissoesLongas::instance().daConversa(conversaId)) r["mission"] = entradaDaMissao(*missao);
  Json lista = Json::array();
  for (const auto& t : relatadas)
    lista.push_back(entradaDaTarefa(
        t, std::find(compartilhadas.begin(), compartilhadas.end(), t.id) != compartilhadas.end(), agora));
  r["tasks"] = std::move(lista);
  co_return r;
}

base::Tarefa<Json> CanalDoExecutor::_controlarTarefaDoCanal(std::string conversaId, std::string tarefaId,
                                                            std::string operacao) {
  auto& tarefas = Tarefas::instance();
  const std::string id = base::aparar(tarefaId);
  std::optional<Tarefa> achada;
  for (auto& t : tarefas.daConversa(conversaId))
    if (t.id == id) {
      achada = std::move(t);
      break;
    }
  if (!achada) recusarNoCanal("task_not_found");
  base::Tarefa<bool> controle = operacao == "task.pause"    ? tarefas.pausar(id)
                                : operacao == "task.resume" ? tarefas.retomar(id)
                                : operacao == "task.cancel" ? tarefas.parar(id)
                                                            : throw ErroDeFormato("operation_not_allowed");
  if (!co_await std::move(controle)) recusarNoCanal("task_state_not_controllable");
  const Tarefa* agora = tarefas.porId(id);
  co_return Json{{"ok", true},
                 {"operation", operacao},
                 {"taskId", id},
                 {"state", nomeDoEstado(agora ? agora->estado : achada->estado)}};
}

base::Tarefa<Json> CanalDoExecutor::_controlarMissaoDoCanal(std::string conversaId, std::string operacao,
                                                            std::string objetivo) {
  AppState& s = app();
  auto& missoes = MissoesLongas::instance();
  auto& tarefas = Tarefas::instance();
  auto missao = missoes.daConversa(conversaId);
  if (!missao) recusarNoCanal("mission_not_found");
  // Task after task, as the registry expects one control at a time.
  auto controlarTarefas = [&](auto escolher, auto controlar) -> base::Tarefa<void> {
    for (const auto& t : tarefas.daConversa(conversaId)) {
      if (!escolher(t)) continue;
      auto c = controlar(t.id);
      co_await std::move(c);
    }
  };

  if (operacao == "mission.update") {
    if (base::aparar(objetivo).empty()) recusarNoCanal("mission_objective_required");
    auto atualizar = missoes.atualizarObjetivo(conversaId, objetivo);
    co_await std::move(atualizar);
  } else if (operacao == "mission.pause") {
    motorDeTurnos(s).stopEm(conversaId, false);
    auto pausar = controlarTarefas([](const Tarefa& t) { return t.agente && t.estado == EstadoTarefa::rodando; },
                                   [&](const std::string& id) { return tarefas.pausar(id); });
    co_await std::move(pausar);
    auto pausarMissao = missoes.pausar(conversaId, "A missão foi pausada pelo painel Web pareado.");
    co_await std::move(pausarMissao);
  } else if (operacao == "mission.resume") {
    const std::string mensagemId = base::aparar(missao->ultimaMensagemId);
    if (mensagemId.empty()) recusarNoCanal("mission_not_resumable");
    auto retomar = trabalhoEmSegundoPlano(s).retomarTarefa(conversaId, mensagemId, {.aguardarConclusao = false});
    if (!co_await std::move(retomar)) recusarNoCanal("mission_not_resumable");
    auto retomarTarefas = controlarTarefas(
        [](const Tarefa& t) { return t.agente && t.estado == EstadoTarefa::pausada; },
        [&](const std::string& id) { return tarefas.retomar(id); });
    co_await std::move(retomarTarefas);
  } else if (operacao == "mission.cancel") {
    motorDeTurnos(s).stopEm(conversaId, false);
    auto parar = controlarTarefas(
        [](const Tarefa& t) { return t.estado == EstadoTarefa::rodando || t.estado == EstadoTarefa::pausada; },
        [&](const std::string& id) { return tarefas.parar(id); });
    co_await std::move(parar);
    auto pararMissao = missoes.parar(conversaId, "A missão foi encerrada pelo painel Web pareado.");
    co_await std::move(pararMissao);
  } else {
    recusarNoCanal("operation_not_allowed");
  }

  const auto depois = missoes.daConversa(conversaId);
  std::string pedido = base::aparar(objetivo);
  if (depois) {
    const Json guardada = depois->toJson();
    auto it = guardada.find("pedido");
    pedido = it != guardada.end() && it->is_string() ? it->get<std::string>() : std::string();
  }
  co_return Json{{"ok", true},
                 {"operation", operacao},
                 {"state", depois ? nomeDoEstadoDaMissao(depois->estado) : "parada"},
                 {"objective", pedido}};
}

} // namespace zerezi
