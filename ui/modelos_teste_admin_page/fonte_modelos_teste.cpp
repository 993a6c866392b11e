#include "ui/modelos_teste_admin_page/fonte_modelos_teste.hpp"

#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

FonteModelosTeste FonteModelosTeste::doServidor(AppState& estado) { return FonteModelosTeste(estado); }

base::Tarefa<nlohmann::json> FonteModelosTeste::carregar() const {
  // A fresh client each time: the key may have changed since the last load.
  auto leitura = sincronizacaoDaConta(*estado_).clienteDaConta();
  std::optional<ZiVidu> cliente = co_await std::move(leitura);
  if (!cliente) throw std::runtime_error(t("Entre na sua conta Zerezi."));
  auto pedido = cliente->adminModelosTeste();
  co_return co_await std::move(pedido);
}

} // namespace zerezi
