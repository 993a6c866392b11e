#include "data/ligacao/escritor_remoto_ipc.hpp"

#include <memory>

#include <nlohmann/json.hpp>

namespace zerezi {

base::Tarefa<nlohmann::json> EscritorRemotoIpc::enviar(std::string acao, nlohmann::json dados) {
  auto pedido = cliente_.executar(std::move(acao), std::move(dados));
  auto resultado = co_await std::move(pedido);
  co_return resultado;
}

void Db::usarEscritorRemoto(const EndpointBancoIpc& endpoint) {
  usarEscritorRemoto(std::make_shared<EscritorRemotoIpc>(endpoint));
}

} // namespace zerezi
