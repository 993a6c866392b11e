// A newly chosen resource profile applied to the work already running: every
// command task of the account is paused, then resumed as far as the new
// limits of its place allow; the rest wait paused with their missions.
#include <map>
#include <stdexcept>

#include "core/missoes/missoes_longas.hpp"
#include "core/tarefas/tarefas_privado.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

std::string Tarefas::_lugarDaTarefa(const Tarefa& tarefa) const {
  if (!tarefa.remoto) return "local";
  const Terminal* terminal = Terminais::instance().existente(tarefa.conversaId);
  if (!terminal || !terminal->servidor) return "ssh:?";
  return terminal->servidor->host + ":" + std::to_string(terminal->servidor->porta);
}

LimitesTarefaLonga Tarefas::_limitesAtuaisDaTarefa(const Tarefa& tarefa) const {
  if (!tarefa.remoto) return tarefas::limitesAtuais();
  auto it = estado_->hardwareRemoto.find(tarefa.id);
  return tarefas::limitesDoHardware(it == estado_->hardwareRemoto.end() ? kHardwareDeReserva : it->second);
}

base::Tarefa<int> Tarefas::aplicarPerfilAoTrabalhoAtual() {
  if (aplicandoPerfil) co_return 0;
  const std::string dono = chaveDoDonoAtual();
  aplicandoPerfil = true;
  struct Soltar {
    bool& f;
    ~Soltar() { f = false; }
  } soltar{aplicandoPerfil};
  std::vector<std::string> pausadas;
  std::vector<std::string> rodando;
  for (auto it = lista.rbegin(); it != lista.rend(); ++it)
    if (!it->agente && it->estado == EstadoTarefa::rodando && pertenceAContaAtual(*it)) rodando.push_back(it->id);
  for (const auto& id : rodando) {
    auto pausarTarefa = pausar(id);
    if (co_await std::move(pausarTarefa)) pausadas.push_back(id);
    if (chaveDoDonoAtual() != dono) co_return static_cast<int>(pausadas.size());
  }
  // What still runs (other accounts', or a task that would not pause) takes its place's slots first.
  std::map<std::string, std::int64_t> porLugar;
  bool algumaDaConta = false;
  for (auto it = lista.rbegin(); it != lista.rend(); ++it) {
    if (it->agente || it->estado != EstadoTarefa::rodando) continue;
    ++porLugar[_lugarDaTarefa(*it)];
    algumaDaConta = algumaDaConta || pertenceAContaAtual(*it);
  }
  for (const auto& id : pausadas) {
    if (chaveDoDonoAtual() != dono) co_return static_cast<int>(pausadas.size());
    const Tarefa* tarefa = porId(id);
    if (!tarefa) continue;
    const std::string lugar = _lugarDaTarefa(*tarefa);
    const std::string conversa = tarefa->conversaId;
    if (porLugar[lugar] < _limitesAtuaisDaTarefa(*tarefa).processosLocais) {
      auto retomarTarefa = retomar(id);
      if (co_await std::move(retomarTarefa)) {
        ++porLugar[lugar];
        continue;
      }
    }
    if (!conversa.empty() && conversaVisivel(conversa)) {
      const std::string motivo = t("Tarefa pausada para respeitar o perfil de recursos escolhido.");
      auto pausarMissao = MissoesLongas::instance().pausar(conversa, motivo);
      co_await std::move(pausarMissao);
    }
  }
  if (algumaDaConta) throw std::runtime_error("Perfil não aplicado a todas as tarefas.");
  int restantes = 0;
  for (const auto& id : pausadas)
    if (const Tarefa* tarefa = porId(id); tarefa && tarefa->estado == EstadoTarefa::pausada) ++restantes;
  co_return restantes;
}

int Tarefas::prioridadesParciaisDaConta() const {
  int n = 0;
  for (const auto& tarefa : lista) {
    if (!pertenceAContaAtual(tarefa) || !tarefa.niceSolicitado || !tarefa.limitesAdmitidos) continue;
    if (tarefa.estado != EstadoTarefa::rodando && tarefa.estado != EstadoTarefa::pausada) continue;
    if (tarefa.limitesAdmitidos->nice != *tarefa.niceSolicitado) ++n;
  }
  return n;
}

} // namespace zerezi
