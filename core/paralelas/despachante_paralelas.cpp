#include "core/paralelas/despachante_paralelas.hpp"

#include "data/preferencias/store.hpp"

namespace zerezi {

base::Tarefa<nlohmann::ordered_json> DespachanteParalelasExecutor::atender(nlohmann::ordered_json mapa) {
  conferir();
  const PedidoParalelo pedido = PedidoParalelo::ler(mapa);
  auto autorizar = autorizarLeitura(pedido);
  co_await std::move(autorizar);
  conferir();
  if (pedido.escreve()) {
    auto perguntar = confirmar(pedido);
    const bool sim = co_await std::move(perguntar);
    conferir();
    if (!sim) throw ErroDeFormato("local_confirmation_required");
  }
  auto rodar = executar(pedido);
  nlohmann::ordered_json resposta = co_await std::move(rodar);
  conferir();
  if (!resposta.is_object()) resposta = nlohmann::ordered_json::object();
  resposta["operation"] = pedido.operation;
  co_return resposta;
}

} // namespace zerezi
