#include "core/cerebro/pedido_ao_modelo.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/texto.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "llm/transportes/proximo_com_limite.hpp"
#include "llm/transportes/registry.hpp"
#include "rede/llm_exception.hpp"

namespace zerezi {

base::Tarefa<std::string> pedirAoModelo(std::string chave, ProviderProfile perfil, std::string modelo,
                                        std::string sistema, std::string pedido, std::chrono::milliseconds silencio) {
  std::shared_ptr<LlmTransport> transporte = registry::transportFor(perfil);
  // These texts carry the person's words to the provider, as a turn does:
  // no secret goes with them.
  std::vector<OutMessage> mensagens;
  mensagens.emplace_back("user", std::move(pedido));
  ChatOptions opcoes;
  opcoes.thinking = "off";
  opcoes.webSearch = false;
  PedidoDeChat extras;
  extras.system = RedatorDeSegredos::redigir(sistema);
  extras.temperature = 0.2;
  auto fluxo = transporte->chat(std::move(chave), RedatorDeSegredos::mensagens(mensagens), std::move(modelo),
                                std::move(opcoes), std::move(perfil), std::move(extras));
  std::string texto;
  for (;;) {
    std::optional<LlmEvent> ev;
    try {
      ev = co_await proximoComLimite(fluxo, silencio);
    } catch (const FluxoSemEventos&) {
      throw LlmException("O provedor parou de responder.");
    }
    if (!ev) break;
    if (ev->tipo == "delta") {
      texto += ev->texto;
    } else if (ev->tipo == "retirar_texto") {
      // A withdrawal takes back the last UTF-16 units written.
      texto = base::semOsUltimosUtf16(texto, static_cast<std::size_t>(std::max<std::int64_t>(0, ev->retirar)));
    } else if (ev->tipo == "error") {
      const std::string erro = base::aparar(ev->erro.value_or(""));
      throw LlmException(erro.empty() ? "falha" : erro);
    }
  }
  // Leaving this frame, by any way, drops the stream and with it the request.
  co_return base::aparar(texto);
}

} // namespace zerezi
