// Workspace layout, MCP list, automations, coding telemetry and push.
#include <nlohmann/json.hpp>

#include "sync/zi_vidu.hpp"
#include "sync/zi_vidu_corpo.hpp"

namespace zerezi {

namespace {

base::Tarefa<nlohmann::json> enviarCorpo(const ZiVidu& z, std::string metodo, std::string caminho, nlohmann::json corpo) {
  return enviarComCorpo(z, std::move(metodo), z._url(caminho), std::move(corpo));
}

} // namespace

base::Tarefa<nlohmann::json> ZiVidu::espaco() const {
  auto pedido = _send("GET", _url("/espaco"));
  nlohmann::json r = co_await std::move(pedido);
  co_return r;
}

base::Tarefa<nlohmann::json> ZiVidu::salvarEspaco(EspacoParaSalvar e) const {
  nlohmann::ordered_json corpo = nlohmann::ordered_json::object();
  corpo["pastas"] = e.pastas;
  // Each project comes as its JSON object in text, like `chats`.
  auto projetos = nlohmann::ordered_json::array();
  for (const auto& p : e.projetos) projetos.push_back(nlohmann::ordered_json::parse(p));
  corpo["projetos"] = std::move(projetos);
  if (e.ordemPastas) {
    corpo["ordem_pastas"] = *e.ordemPastas;
    corpo["ordem_pastas_em"] = e.ordemPastasEm;
  }
  corpo["pastas_em"] = e.pastasEm;
  corpo["pastas_apagadas"] = e.pastasApagadas;
  corpo["projetos_em"] = e.projetosEm;
  corpo["projetos_apagados"] = e.projetosApagados;
  if (e.chats) corpo["chats"] = nlohmann::ordered_json::parse(*e.chats);
  // Serialised here so the members keep their order on the wire.
  OpcoesDoEnvio o;
  o.corpoSerializado = corpo.dump();
  auto pedido = _send("PUT", _url("/espaco"), std::move(o));
  nlohmann::json r = co_await std::move(pedido);
  co_return r;
}

base::Tarefa<nlohmann::json> ZiVidu::mcps() const {
  auto pedido = _send("GET", _url("/mcps"));
  nlohmann::json r = co_await std::move(pedido);
  co_return r;
}

base::Tarefa<nlohmann::json> ZiVidu::sincronizarAutomacoes(std::string aparelhoId, nlohmann::json automacoes) const {
  return enviarCorpo(*this, "POST", "/automacoes/sync",
                     nlohmann::json{{"aparelho_id", std::move(aparelhoId)}, {"automacoes", std::move(automacoes)}});
}

base::Tarefa<void> ZiVidu::enviarEvidenciaCoding(nlohmann::json body) const {
  auto pedido = enviarCorpo(*this, "POST", "/telemetry/coding", std::move(body));
  co_await std::move(pedido);
}

base::Tarefa<nlohmann::json> ZiVidu::push(std::string method, std::string path, nlohmann::json body) const {
  return enviarCorpo(*this, std::move(method), "/push/" + path, std::move(body));
}

} // namespace zerezi
