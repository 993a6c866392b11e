#include "llm/transportes/transporte_runtime_oficial.hpp"

#include <algorithm>
#include <utility>

#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

RuntimeOficialTransport::Turno& turnoDoRuntimeOficial() {
  static RuntimeOficialTransport::Turno turno;
  return turno;
}

ModelosDoRuntimeOficial& modelosDoRuntimeOficial() {
  static ModelosDoRuntimeOficial modelos;
  return modelos;
}

base::Fluxo<LlmEvent> semTurnoDoRuntimeOficial() {
  auto erro = LlmEvent::error(t("O motor oficial ainda não está disponível neste aparelho."));
  co_yield std::move(erro);
}

} // namespace

void RuntimeOficialTransport::instalarTurno(Turno turno) { turnoDoRuntimeOficial() = std::move(turno); }
void instalarModelosNoTransporteRuntime(ModelosDoRuntimeOficial modelos) { modelosDoRuntimeOficial() = std::move(modelos); }

base::Tarefa<std::vector<std::string>> RuntimeOficialTransport::models(std::string, ProviderProfile& profile) {
  // The key means nothing here: the tool answers for its own account.
  if (modelosDoRuntimeOficial()) {
    auto lista = modelosDoRuntimeOficial()(profile);
    co_return co_await std::move(lista);
  }
  std::vector<std::string> r;
  for (const auto& m : profile.models) {
    if (!m.empty()) r.push_back(m);
  }
  std::sort(r.begin(), r.end());
  co_return r;
}

base::Fluxo<LlmEvent> RuntimeOficialTransport::chat(std::string, std::vector<OutMessage> messages, std::string model,
                                                    ChatOptions options, ProviderProfile profile, PedidoDeChat pedido) {
  // The key and the temperature mean nothing to a tool signed in with its own account.
  if (!turnoDoRuntimeOficial()) return semTurnoDoRuntimeOficial();
  return turnoDoRuntimeOficial()(std::move(messages), std::move(model), std::move(options), std::move(profile),
                                 std::move(pedido.system));
}

} // namespace zerezi
