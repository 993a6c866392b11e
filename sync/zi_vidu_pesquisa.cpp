// Web search, link previews and the feature APIs the service carries.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "sync/zi_vidu.hpp"
#include "sync/zi_vidu_corpo.hpp"

namespace zerezi {

using nlohmann::json;

namespace {

base::Tarefa<json> resultadosDaPesquisa(const ZiVidu& z, json corpo) {
  auto pedido = enviarComCorpo(z, "POST", z._url("/search"), std::move(corpo));
  json r = co_await std::move(pedido);
  json lista = json::array();
  if (auto it = r.find("results"); it != r.end() && it->is_array()) {
    for (auto& item : *it) {
      if (item.is_object()) lista.push_back(std::move(item));
    }
  }
  co_return lista;
}

} // namespace

base::Tarefa<json> ZiVidu::pesquisarInternet(std::string query, int limit) const {
  return resultadosDaPesquisa(*this, json{{"query", query}, {"limit", std::clamp(limit, 1, 10)}});
}

base::Tarefa<json> ZiVidu::previaDeLink(std::string url) const {
  return _send("GET", _url("/link-preview", Consulta{{"url", url}}));
}

base::Tarefa<json> ZiVidu::dazudirs(std::string method, std::string path, json body) const {
  return enviarComCorpo(*this, std::move(method), _url("/dazudirs" + path), std::move(body));
}

base::Tarefa<json> ZiVidu::mensagens(std::string method, std::string path, json body,
                                     std::optional<Consulta> query) const {
  return enviarComCorpo(*this, std::move(method), _url("/mensagens" + path, query), std::move(body));
}

base::Tarefa<json> ZiVidu::equipe(std::string method, std::string path, json body,
                                  std::optional<Consulta> query) const {
  return enviarComCorpo(*this, std::move(method), _url("/equipe" + path, query), std::move(body));
}

} // namespace zerezi
