#include "ui/pecas/leitura_da_conta.hpp"

#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

base::Tarefa<bool> lerDaContaEmUso(AppState& estado, const ContextoDaContaApi& contexto, const char* semConta,
                                   std::function<base::Tarefa<nlohmann::json>(const ZiVidu&)> pedido,
                                   std::function<bool()> querAinda, nlohmann::json& resposta,
                                   std::optional<std::string>& falha) {
  for (;;) {
    const InstantaneoDaConta conta = contexto.capturar();
    std::optional<std::string> falhou;
    nlohmann::json nova;
    try {
      if (!sincronizacaoDaConta(estado).syncProvider()) throw std::runtime_error(t(semConta));
      auto criar = sincronizacaoDaConta(estado).clienteDaConta();
      std::optional<ZiVidu> cliente = co_await std::move(criar);
      if (!querAinda()) co_return false;
      if (!contexto.atual(conta)) continue;
      if (!cliente) throw std::runtime_error(t(semConta));
      auto leitura = pedido(*cliente);
      nova = co_await std::move(leitura);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      falhou = base::semPrefixoDeExcecao(e.what());
    }
    if (!querAinda()) co_return false;
    if (!contexto.atual(conta)) continue;
    falha = std::move(falhou);
    if (!falha) resposta = std::move(nova);
    co_return true;
  }
}

} // namespace zerezi
