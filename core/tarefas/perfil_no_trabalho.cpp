// A new resource profile reaches the work already running: every running
// command of the account is paused and let run again only within the limits.
#include <map>
#include <stdexcept>

#include "core/missoes/missoes_longas.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace {

bool comando(const Tarefa& t) { return !t.agente; }
const char* lugarDe(const Tarefa& t) { return t.remoto ? "ssh" : "local"; }

} // namespace

base::Tarefa<int> Tarefas::aplicarPerfilAoTrabalhoAtual() {
  if (aplicandoPerfil_) co_return 0;
  aplicandoPerfil_ = true;
  struct Limpar {
    bool& f;
    ~Limpar() { f = false; }
  } limpar{aplicandoPerfil_};
  const std::string dono = chaveDoDonoAtual();
  std::vector<std::string> pausadas;
  for (const Tarefa& t : tudo()) {
    if (!comando(t) || t.estado != EstadoTarefa::rodando || !pertenceAContaAtual(t)) continue;
    if (co_await pausar(t.id)) pausadas.push_back(t.id);
    if (chaveDoDonoAtual() != dono) co_return static_cast<int>(pausadas.size());
  }
  std::map<std::string, std::int64_t> porLugar;
  bool daContaRodando = false;
  for (const Tarefa& t : tudo()) {
    if (!comando(t) || t.estado != EstadoTarefa::rodando) continue;
    ++porLugar[lugarDe(t)];
    daContaRodando = daContaRodando || pertenceAContaAtual(t);
  }
  for (const std::string& id : pausadas) {
    if (chaveDoDonoAtual() != dono) co_return static_cast<int>(pausadas.size());
    std::optional<Tarefa> t;
    for (const Tarefa& x : tudo())
      if (x.id == id) t = x;
    if (!t) continue;
    // A host's hardware is not known here: the conservative limits apply.
    const LimitesTarefaLonga limites = t->remoto ? store().limitesParaHardware(HardwareTarefaLonga{})
                                                 : store().limitesParaHardware(store().hardware());
    std::int64_t& contados = porLugar[lugarDe(*t)];
    if (contados < limites.processosLocais && co_await retomar(id)) {
      ++contados;
      continue;
    }
    if (!t->conversaId.empty() && conversaVisivel(t->conversaId))
      (void)co_await MissoesLongas::instance().pausar(t->conversaId,
                                                      "Tarefa pausada para respeitar o perfil de recursos escolhido.");
  }
  if (daContaRodando) throw std::runtime_error("Perfil não aplicado a todas as tarefas.");
  int ficaram = 0;
  for (const Tarefa& x : tudo())
    for (const std::string& id : pausadas)
      if (x.id == id && x.estado == EstadoTarefa::pausada) ++ficaram;
  co_return ficaram;
}

int Tarefas::prioridadesParciaisDaConta() const {
  int n = 0;
  for (const Tarefa& t : tudo()) {
    if (t.estado != EstadoTarefa::rodando && t.estado != EstadoTarefa::pausada) continue;
    if (!t.niceSolicitado || !t.limitesAdmitidos || !pertenceAContaAtual(t)) continue;
    if (t.limitesAdmitidos->nice != *t.niceSolicitado) ++n;
  }
  return n;
}

} // namespace zerezi
