#include "core/tarefas/falhas_recentes.hpp"

#include <glib.h>

#include "base/texto.hpp"
#include "core/tarefas/tarefas.hpp"

namespace zerezi {

namespace {
constexpr std::int64_t kDuasHorasMs = 2 * 60 * 60 * 1000;
} // namespace

bool tarefaFalhou(const Tarefa& t) {
  return t.estado == EstadoTarefa::falhou ||
         (t.estado == EstadoTarefa::terminou && t.codigoSaida && *t.codigoSaida != 0);
}

FalhasRecentes& FalhasRecentes::instance() {
  static FalhasRecentes f(Tarefas::instance());
  return f;
}

FalhasRecentes::FalhasRecentes(Tarefas& tarefas) : agora([] { return g_get_real_time() / 1000; }), tarefas_(tarefas) {
  // The counts follow the tasks.
  ouvinte_ = tarefas_.adicionarOuvinte([this] { notifyListeners(); });
}

FalhasRecentes::~FalhasRecentes() {
  if (ouvinte_) tarefas_.removerOuvinte(ouvinte_);
}

bool FalhasRecentes::_recente(const Tarefa& t) const {
  return agora() - t.fim.value_or(t.criadaEm) <= kDuasHorasMs;
}

std::size_t FalhasRecentes::naoVistas(const std::string& conversaId) const {
  if (base::aparar(conversaId).empty()) return 0;
  std::size_t n = 0;
  for (const auto& t : tarefas_.daConversa(conversaId))
    if (tarefaFalhou(t) && _recente(t) && !vistas_.count(t.id)) ++n;
  return n;
}

void FalhasRecentes::marcarVistas(const std::string& conversaId) {
  if (base::aparar(conversaId).empty()) return;
  bool nova = false;
  for (const auto& t : tarefas_.daConversa(conversaId))
    if (tarefaFalhou(t)) nova = vistas_.insert(t.id).second || nova;
  if (nova) notifyListeners();
}

} // namespace zerezi
