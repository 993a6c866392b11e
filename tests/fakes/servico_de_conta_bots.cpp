// The inbox's bot channels, as the fake service keeps them.
#include <memory>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

using nlohmann::json;

ServicoDeConta::BotsDaConta& ServicoDeConta::atenderBots() {
  auto bots = std::make_shared<BotsDaConta>();
  const std::string raiz = "/zu/mensagens/bots";
  responder("GET", raiz, [bots](const PedidoAoServico&) {
    json canais = json::object();
    for (const auto& [canal, aberto] : bots->canais) canais[canal] = aberto;
    return RespostaDoServico{200, json{{"canais", canais}, {"contas", json::parse(bots->contas)}}.dump()};
  });
  for (const std::string canal : {"line", "telegram"})
    responder("POST", raiz + "/" + canal + "/conectar", [bots, canal](const PedidoAoServico& p) {
      const json corpo = json::parse(p.corpo, nullptr, false);
      if (!bots->canais[canal] || !corpo.is_object()) return RespostaDoServico{403, R"({"error":{"message":"fechado"}})"};
      const std::string token = corpo.value("token", std::string());
      const bool line = canal == "line";
      if (token != bots->tokenAceito || (line && corpo.value("channel_secret", std::string()) != bots->segredoAceito))
        return RespostaDoServico{200, R"({"ok":false})"};
      const std::string numero = line ? corpo.value("channel_id", std::string()) : token.substr(0, token.find(':'));
      json contas = json::parse(bots->contas);
      contas.push_back({{"id", canal + ":" + numero}, {"apelido", corpo.value("apelido", std::string())}, {"canal", canal}});
      bots->contas = contas.dump();
      json resposta{{"ok", true}};
      if (line) resposta["webhook"] = bots->webhook;
      return RespostaDoServico{200, resposta.dump()};
    });
  responderPorPrefixo("DELETE", raiz + "/conta/", [bots, raiz](const PedidoAoServico& p) {
    const std::string id = p.caminho.substr((raiz + "/conta/").size());
    json restantes = json::array();
    bool achou = false;
    for (const auto& c : json::parse(bots->contas)) {
      if (c.is_object() && c.value("id", std::string()) == id) achou = true;
      else restantes.push_back(c);
    }
    if (!achou) return RespostaDoServico{404, R"({"error":{"message":"Conta não encontrada."}})"};
    bots->contas = restantes.dump();
    return RespostaDoServico{200, R"({"ok":true})"};
  });
  return *bots;
}

} // namespace fakes
