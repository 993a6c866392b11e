#pragma once
// Reading a model's stream with an idle limit: a provider that stops
// answering must not hold its caller for ever.
#include <chrono>
#include <optional>
#include <stdexcept>

#include <glib.h>

#include "base/cancelamento.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "llm/transportes/llm_transport.hpp"

namespace zerezi {

// Cancels a token when the time runs out, unless destroyed first.
class RelogioDoFluxo {
public:
  RelogioDoFluxo(std::chrono::milliseconds duracao, base::Cancelamento alvo);
  ~RelogioDoFluxo();
  RelogioDoFluxo(const RelogioDoFluxo&) = delete;
  RelogioDoFluxo& operator=(const RelogioDoFluxo&) = delete;

private:
  GSource* fonte_ = nullptr;
};

// A stream that went quiet for longer than its idle limit.
class FluxoSemEventos : public std::runtime_error {
public:
  explicit FluxoSemEventos(std::chrono::milliseconds limite);
};

// The next event, failing with FluxoSemEventos when none comes within
// `limite` (the stream is then given up; destroy it).
base::Tarefa<std::optional<LlmEvent>> proximoComLimite(base::Fluxo<LlmEvent>& fluxo, std::chrono::milliseconds limite);

} // namespace zerezi
