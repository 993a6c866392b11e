#include "llm/transportes/proximo_com_limite.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

namespace zerezi {
namespace {

gboolean relogioDoFluxoVenceu(gpointer dado) {
  static_cast<base::Cancelamento*>(dado)->cancelar();
  return G_SOURCE_REMOVE;
}

void soltarRelogioDoFluxo(gpointer dado) { delete static_cast<base::Cancelamento*>(dado); }

} // namespace

RelogioDoFluxo::RelogioDoFluxo(std::chrono::milliseconds duracao, base::Cancelamento alvo) {
  const auto ms = std::max<std::int64_t>(0, duracao.count());
  fonte_ = g_timeout_source_new(static_cast<guint>(std::min<std::int64_t>(ms, G_MAXUINT)));
  g_source_set_callback(fonte_, relogioDoFluxoVenceu, new base::Cancelamento(std::move(alvo)), soltarRelogioDoFluxo);
  g_source_attach(fonte_, nullptr);
}

RelogioDoFluxo::~RelogioDoFluxo() {
  g_source_destroy(fonte_);
  g_source_unref(fonte_);
}

FluxoSemEventos::FluxoSemEventos(std::chrono::milliseconds limite)
    : std::runtime_error("O stream ficou sem eventos por " + std::to_string(limite.count()) + " ms.") {}

base::Tarefa<std::optional<LlmEvent>> proximoComLimite(base::Fluxo<LlmEvent>& fluxo, std::chrono::milliseconds limite) {
  base::Cancelamento prazo;
  RelogioDoFluxo relogio(limite, prazo);
  std::optional<LlmEvent> ev;
  bool venceu = false;
  try {
    auto leitura = fluxo.proximo(prazo);
    ev = co_await leitura;
  } catch (const base::TarefaCancelada&) {
    if (!prazo.cancelado()) throw;
    venceu = true;
  }
  if (venceu) throw FluxoSemEventos(limite);
  co_return ev;
}

} // namespace zerezi
