#include "app/chat/mensagem/previas_de_link_da_conta.hpp"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

base::Tarefa<std::optional<PreviaDeLink>> buscarPreviaNoServico(std::string base, std::string chave, std::string url,
                                                                 std::chrono::milliseconds limite) {
  if (base.empty() || chave.empty() || !enderecoPodeIrAoServicoDePrevia(url)) co_return std::nullopt;
  try {
    const ZiVidu cliente(base, chave, limite);
    auto pedido = cliente.previaDeLink(url);
    const nlohmann::json resposta = co_await std::move(pedido);
    if (!resposta.is_object()) co_return std::nullopt;
    co_return PreviaDeLink::doJson(resposta, url);
  } catch (...) {
    // Silent by design: a card without a preview stays simple.
    g_debug("[previa-de-link] sem previa");
  }
  co_return std::nullopt;
}

base::Tarefa<std::optional<PreviaDeLink>> buscarPreviaDaConta(AppState& s, std::string url) {
  const ProviderProfile* p = projetosRemotos(s).provedorDaCasa();
  if (!p) p = sincronizacaoDaConta(s).syncProvider();
  if (!p) co_return std::nullopt;
  const std::string base = p->baseUrl;
  auto leitura = provedoresEMotores(s).keyOf(p->id());
  const std::string chave = co_await std::move(leitura);
  auto busca = buscarPreviaNoServico(base, chave, std::move(url));
  co_return co_await std::move(busca);
}

PreviasDeLink& previasDeLinkDaConta() {
  static bool instalada = false;
  PreviasDeLink& c = PreviasDeLink::instance();
  if (!instalada) {
    instalada = true;
    c.definirBusca([](std::string url) { return buscarPreviaDaConta(NucleoDoEstado::instance(), std::move(url)); });
  }
  return c;
}

} // namespace zerezi
