// Focus mode: background tasks must not make the computer unusable. A stall
// of the window or a computer kept busy by a task pauses the running tasks
// under the focus profile; under it, battery or full screen pause them too.
#include <sys/stat.h>

#include "core/missoes/missoes_longas.hpp"
#include "core/tarefas/recursos_tarefa_longa.hpp"
#include "core/tarefas/tarefas_privado.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

base::Tarefa<void> Tarefas::protegerPcPorTravamento() {
  if (protegendo_) co_return;
  bool algum = false;
  for (const auto& t : lista)
    if (!t.remoto && t.estado == EstadoTarefa::rodando && pertenceAContaAtual(t)) algum = true;
  if (!algum) co_return;
  protegendo_ = true;
  struct Soltar {
    bool& f;
    ~Soltar() { f = false; }
  } soltar{protegendo_};
  const std::string dono = chaveDoDonoAtual();
  const char* aviso = "Modo foco ativado para proteger este computador.";
  Store& store = *store_;
  if (store.pronto()) {
    auto perfil = store.setPerfilTarefaLonga(PerfilTarefaLonga::foco);
    co_await std::move(perfil);
    auto registrar = store.registrarProtecaoTarefaLonga();
    co_await std::move(registrar);
  }
  std::vector<std::string> ids;
  for (const auto& t : lista)
    if (!t.remoto && t.estado == EstadoTarefa::rodando && pertenceAContaAtual(t)) ids.push_back(t.id);
  for (const auto& id : ids) {
    const Tarefa* tarefa = porId(id);
    if (!tarefa || tarefa->estado != EstadoTarefa::rodando) continue;
    const std::string conversa = tarefa->conversaId;
    auto pausarTarefa = pausar(id);
    if (!co_await std::move(pausarTarefa)) continue;
    if (chaveDoDonoAtual() != dono) co_return;
    if (conversaVisivel(conversa)) {
      auto pausarMissao = MissoesLongas::instance().pausar(conversa, t(aviso));
      co_await std::move(pausarMissao);
    }
  }
  notifyListeners();
}

std::optional<double> Tarefas::_tamanhoSaidaMb(const Tarefa& tarefa) const {
  struct stat s {};
  if (tarefa.saidaArquivo.empty() || ::stat(tarefa.saidaArquivo.c_str(), &s) != 0) return std::nullopt;
  return double(s.st_size) / 1048576.0;
}

base::Tarefa<void> Tarefas::_medirRecursos(std::string id) {
  const Tarefa* tarefa = porId(id);
  if (!tarefa || tarefa->remoto || tarefa->agente) co_return;
  auto medir = RecursosTarefaLonga::instance().medirLocal(id, tarefa->pasta);
  std::optional<AmostraRecursosTarefa> amostra = co_await std::move(medir);
  tarefa = porId(id);
  if (!amostra || !tarefa || tarefa->estado != EstadoTarefa::rodando) co_return;
  if (auto it = estado_->ultimaCpu.find(id); it != estado_->ultimaCpu.end()) amostra->cpuTarefa = it->second;
  if (auto it = estado_->ultimaMemoria.find(id); it != estado_->ultimaMemoria.end() && it->second)
    amostra->memoriaTarefaMb = static_cast<double>(*it->second) / 1048576.0;
  amostra->discoTarefaMb = _tamanhoSaidaMb(*tarefa);
  RecursosTarefaLonga::instance().registrar(id, *amostra);
  if (!pertenceAContaAtual(*tarefa)) co_return;
  if (RecursosTarefaLonga::instance().sobPressao(id, *amostra)) {
    auto proteger = protegerPcPorTravamento();
    co_await std::move(proteger);
    co_return;
  }
  const bool foco = store_->pronto() && store_->perfilTarefaLonga() == PerfilTarefaLonga::foco;
  if (foco && (amostra->naBateria || amostra->telaCheia)) {
    const std::string conversa = tarefa->conversaId;
    auto pausarTarefa = pausar(id);
    if (co_await std::move(pausarTarefa) && conversaVisivel(conversa)) {
      auto pausarMissao = MissoesLongas::instance().pausar(
          conversa, t("Modo foco: tarefa pausada durante tela cheia ou uso da bateria."));
      co_await std::move(pausarMissao);
    }
  }
}

} // namespace zerezi
