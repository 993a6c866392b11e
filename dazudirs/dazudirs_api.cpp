#include "dazudirs/dazudirs_api.hpp"

#include <memory>

#include <nlohmann/json.hpp>

#include "dazudirs/dazudirs_estado.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "rede/chave_na_origem.hpp"
#include "rede/transporte_http.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

// Made on first use and kept for the process: requests never close it.
transporte::ClienteHttp& conexao() {
  static const std::unique_ptr<transporte::ClienteHttp> cliente = [] {
    auto c = transporte::newClient();
    transporte::manterChavesNaOrigem(c->sessao());
    return c;
  }();
  return *cliente;
}

} // namespace

base::Tarefa<nlohmann::ordered_json> DazudirsApi::pedir(std::string metodo, std::string subcaminho) {
  return pedir(std::move(metodo), std::move(subcaminho), std::nullopt);
}

base::Tarefa<nlohmann::ordered_json> DazudirsApi::pedir(std::string metodo, std::string subcaminho,
                                                        std::optional<nlohmann::ordered_json> corpo) {
  auto leitura = MensagensApi::credencial();
  const std::optional<MensagensApi::Credencial> c = co_await std::move(leitura);
  if (!c) throw ErroDeEstadoDaDazudir(t("Entre na sua conta Zerezi."));
  const ZiVidu servico(c->endereco, c->chave, prazo, conexao().sessao());
  // The service client speaks plain json; the records want their key order.
  nlohmann::json corpoDoPedido = corpo ? nlohmann::json::parse(corpo->dump()) : nlohmann::json(nullptr);
  auto pedido = servico.dazudirs(std::move(metodo), std::move(subcaminho), std::move(corpoDoPedido));
  const nlohmann::json resposta = co_await std::move(pedido);
  co_return nlohmann::ordered_json::parse(resposta.dump());
}

} // namespace zerezi
