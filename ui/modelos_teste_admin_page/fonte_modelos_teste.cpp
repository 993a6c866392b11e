#include "ui/modelos_teste_admin_page/fonte_modelos_teste.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

// A fresh client each time: the key may have changed since the last call.
base::Tarefa<ZiVidu> cliente(AppState& estado) {
  auto leitura = sincronizacaoDaConta(estado).clienteDaConta();
  std::optional<ZiVidu> c = co_await std::move(leitura);
  if (!c) throw std::runtime_error(t("Entre na sua conta Zerezi."));
  co_return std::move(*c);
}

} // namespace

FonteModelosTeste FonteModelosTeste::doServidor(AppState& estado) { return FonteModelosTeste(estado); }

base::Tarefa<nlohmann::json> FonteModelosTeste::carregar() const {
  auto leitura = cliente(*estado_);
  const ZiVidu c = co_await std::move(leitura);
  auto pedido = c.adminModelosTeste();
  co_return co_await std::move(pedido);
}

base::Tarefa<nlohmann::json> FonteModelosTeste::buscarContas(std::string q) const {
  auto leitura = cliente(*estado_);
  const ZiVidu c = co_await std::move(leitura);
  auto pedido = c.adminModelosTesteContas(std::move(q));
  const nlohmann::json r = co_await std::move(pedido);
  nlohmann::json contas = nlohmann::json::array();
  if (auto i = r.find("contas"); i != r.end() && i->is_array())
    for (const auto& conta : *i)
      if (conta.is_object()) contas.push_back(conta);
  co_return contas;
}

base::Tarefa<nlohmann::json> FonteModelosTeste::alterar(nlohmann::json mudanca) const {
  auto leitura = cliente(*estado_);
  const ZiVidu c = co_await std::move(leitura);
  auto pedido = c.adminModelosTesteAlterar(std::move(mudanca));
  co_return co_await std::move(pedido);
}

} // namespace zerezi
