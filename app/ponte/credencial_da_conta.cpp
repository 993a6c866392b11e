#include "app/ponte/credencial_da_conta.hpp"

#include <optional>
#include <string>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "data/registros/provider_profile.hpp"
#include "ia_local/ponte/ponte_transporte.hpp"

namespace zerezi {

namespace credencial_da_conta {
base::Tarefa<std::optional<CredencialDaConta>> daConta(AppState* estado) {
  AppState& s = *estado;
  const ProviderProfile* p = sincronizacaoDaConta(s).syncProvider();
  if (!p) co_return std::nullopt;
  // Copied before the wait: the provider list may change meanwhile.
  const std::string id = p->id();
  const std::string base = p->baseUrl;
  auto leitura = provedoresEMotores(s).keyOf(id);
  std::string chave = co_await std::move(leitura);
  if (chave.empty()) co_return std::nullopt;
  co_return CredencialDaConta{base, std::move(chave)};
}
} // namespace credencial_da_conta

void instalarCredencialDaConta(AppState& estado) {
  AppState* s = &estado;
  definirFonteDaCredencial([s] { return credencial_da_conta::daConta(s); });
}

} // namespace zerezi
