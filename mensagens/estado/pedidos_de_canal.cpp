#include "mensagens/estado/pedidos_de_canal.hpp"

#include "mensagens/estado/mensagens_api.hpp"

namespace zerezi {

std::string PedidosDeCanal::caminhoDaConversa(std::string_view conta, std::string_view conversa) {
  return "/conta/" + std::string(conta) + "/conversa/" + componenteDaUriMensagens(conversa);
}

} // namespace zerezi
