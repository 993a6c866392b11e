#include "mensagens/canais/pedido_na_sessao.hpp"

#include <utility>

#include <nlohmann/json.hpp>

namespace zerezi::canais {

base::Tarefa<nlohmann::json> pedirNaSessao(SessaoDeMensagens sessao, std::string metodo, std::string caminho) {
  auto pedido = pedirNaSessao(std::move(sessao), std::move(metodo), std::move(caminho), nullptr);
  co_return co_await std::move(pedido);
}

base::Tarefa<nlohmann::json> pedirNaSessao(SessaoDeMensagens sessao, std::string metodo, std::string caminho,
                                           nlohmann::json corpo, OpcoesDoPedido opcoes) {
  auto pedido = [metodo = std::move(metodo), caminho = std::move(caminho), corpo = std::move(corpo),
                 opcoes = std::move(opcoes)] {
    return MensagensApi::pedir(metodo, caminho, corpo, opcoes.prazo, opcoes.query);
  };
  auto tarefa = MensagensApi::executarNaSessao(std::move(sessao), std::move(pedido));
  co_return co_await std::move(tarefa);
}

} // namespace zerezi::canais
