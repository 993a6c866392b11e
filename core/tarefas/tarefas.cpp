#include "core/tarefas/tarefas.hpp"

#include <glib.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "data/preferencias/store.hpp"

namespace zerezi {

Tarefas& Tarefas::instance() {
  static Tarefas t;
  return t;
}

Tarefas::Tarefas() = default;
Tarefas::~Tarefas() = default;

std::function<void(const Tarefa&)>& Tarefas::aoConcluir() {
  static std::function<void(const Tarefa&)> f;
  return f;
}

// Nothing is stored yet: the task store arrives with the task runner.
base::Tarefa<void> Tarefas::carregarComandos() { co_return; }
base::Tarefa<void> Tarefas::carregarAgentes() { co_return; }

base::Tarefa<void> Tarefas::pararTudo() {
  bool mudou = false;
  for (auto& t : lista) {
    if (!t.ativa()) continue;
    t.estado = EstadoTarefa::cancelada;
    mudou = true;
  }
  // A command marked stopped must not go on running.
  encerrarProcessos();
  if (mudou) notifyListeners();
  co_return;
}

base::Tarefa<Tarefa> Tarefas::iniciarTrabalhador(std::string conversaId, std::string instrucao, std::string titulo,
                                                 std::string escopo, std::int64_t orcamentoTokens,
                                                 std::map<std::string, std::string> permissoesHerdadas,
                                                 std::string perfil, std::string provedorId, std::string modelo) {
  (void)instrucao, (void)escopo, (void)orcamentoTokens, (void)permissoesHerdadas, (void)perfil, (void)provedorId,
      (void)modelo;
  Tarefa t;
  gchar* id = g_uuid_string_random();
  t.id = id;
  g_free(id);
  t.titulo = std::move(titulo);
  t.conversaId = std::move(conversaId);
  t.agente = true;
  t.estado = EstadoTarefa::rodando;
  t.criadaEm = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  lista.push_back(t);
  notifyListeners();
  if (executarTrabalhador) escopo_.disparar(executarTrabalhador(t), "trabalhador " + t.id);
  co_return t;
}

void Tarefas::concluir(const std::string& id, EstadoTarefa estado, std::string saida) {
  for (auto& t : lista) {
    if (t.id != id) continue;
    t.estado = estado;
    if (!saida.empty()) t.saida = std::move(saida);
    Tarefa copia = t;
    notifyListeners();
    if (auto& f = aoConcluir()) f(copia);
    return;
  }
}

void Tarefas::adotarTarefasConvidadas(const std::string& de, const std::string& para) {
  const std::string chaveDe = Store::chaveDasTarefasDaConta(de);
  const std::string chavePara = Store::chaveDasTarefasDaConta(para);
  if (chaveDe == chavePara) return;
  bool mudou = false;
  for (auto& t : lista) {
    if (t.dono != chaveDe) continue;
    t.dono = chavePara;
    mudou = true;
  }
  // Nothing is stored yet; the listeners learn of it.
  if (mudou) notifyListeners();
}

const Tarefa* Tarefas::porId(const std::string& id) const {
  for (const auto& t : lista)
    if (t.id == id) return &t;
  return nullptr;
}

const Tarefa* Tarefas::porConversaFilha(const std::string& conversaId) const {
  if (conversaId.empty()) return nullptr;
  for (const auto& t : lista)
    if (t.agente && t.conversaFilhaId == conversaId) return &t;
  return nullptr;
}

void Tarefas::registrarEventoDaConversaFilha(const std::string& conversaFilhaId, std::string tipo, std::string rotulo,
                                             std::string detalhe) {
  if (conversaFilhaId.empty()) return;
  for (auto& t : lista) {
    if (!t.agente || t.conversaFilhaId != conversaFilhaId) continue;
    t.eventos.push_back({std::move(tipo), std::move(rotulo), std::move(detalhe), g_get_real_time() / 1000});
    constexpr std::size_t kMaximo = 200;
    if (t.eventos.size() > kMaximo) t.eventos.erase(t.eventos.begin(), t.eventos.end() - kMaximo);
    notifyListeners();
    return;
  }
}

std::vector<Tarefa> Tarefas::visiveis() const {
  std::vector<Tarefa> r;
  for (const auto& t : lista)
    if (!visivel || visivel(t.conversaId)) r.push_back(t);
  return r;
}

} // namespace zerezi
