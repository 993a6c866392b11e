#include "core/tarefas/falhas_recentes.hpp"

#include "core/tarefas/tarefas.hpp"

namespace zerezi {

FalhasRecentes& FalhasRecentes::instance() {
  static FalhasRecentes f(Tarefas::instance());
  return f;
}

FalhasRecentes::FalhasRecentes(Tarefas& tarefas) : tarefas_(tarefas) {
  for (const auto& t : tarefas_.lista) vistos_[t.id] = t.estado;
  ouvinte_ = tarefas_.adicionarOuvinte([this] { aoMudarTarefas(); });
}

FalhasRecentes::~FalhasRecentes() {
  if (ouvinte_) tarefas_.removerOuvinte(ouvinte_);
}

std::size_t FalhasRecentes::naoVistasDe(const std::string& conversaId) const {
  auto it = naoVistas_.find(conversaId);
  return it == naoVistas_.end() ? 0 : it->second.size();
}

void FalhasRecentes::marcarVistas(const std::string& conversaId) {
  if (naoVistas_.erase(conversaId)) notifyListeners();
}

void FalhasRecentes::aoMudarTarefas() {
  bool mudou = false;
  for (const auto& t : tarefas_.lista) {
    auto visto = vistos_.find(t.id);
    const bool estavaRodando = visto != vistos_.end() && visto->second == EstadoTarefa::rodando;
    if (estavaRodando && t.estado == EstadoTarefa::falhou) mudou = naoVistas_[t.conversaId].insert(t.id).second || mudou;
    vistos_[t.id] = t.estado;
  }
  if (mudou) notifyListeners();
}

} // namespace zerezi
