// Saved memories of the account.
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/registros/linha.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

base::Tarefa<std::vector<ZuMemory>> ZiVidu::memorias() const {
  auto pedido = _send("GET", _url("/memories"));
  nlohmann::json r = co_await std::move(pedido);
  std::vector<ZuMemory> lista;
  // Only an explicit list counts: read as empty, a reply without one would delete every synced memory.
  auto it = r.is_object() ? r.find("data") : r.end();
  if (it == r.end() || !it->is_array()) throw ErroDeRegistro("a resposta não trouxe a lista de memórias");
  for (const auto& item : *it) {
    if (!item.is_object()) throw ErroDeRegistro("memória não é um objeto");
    ZuMemory m = ZuMemory::fromJson(item);
    if (!base::aparar(m.texto).empty()) lista.push_back(std::move(m));
  }
  co_return lista;
}

base::Tarefa<ZuMemory> ZiVidu::criarMemoria(std::string texto, MarcasDaMemoria marcas, std::string origem) const {
  const nlohmann::json corpo = {
      {"texto", texto}, {"ativa", marcas.ativa}, {"automatica", marcas.automatica}, {"origem", origem}};
  OpcoesDoEnvio o;
  o.body = &corpo;
  auto pedido = _send("POST", _url("/memories"), std::move(o));
  nlohmann::json r = co_await std::move(pedido);
  co_return ZuMemory::fromJson(r);
}

base::Tarefa<ZuMemory> ZiVidu::atualizarMemoria(std::string id, std::int64_t revisao, std::string texto,
                                                MarcasDaMemoria marcas, std::string origem) const {
  const nlohmann::json corpo = {
      {"texto", texto}, {"ativa", marcas.ativa}, {"automatica", marcas.automatica}, {"origem", origem}};
  OpcoesDoEnvio o;
  o.body = &corpo;
  o.ifMatch = std::to_string(revisao);
  auto pedido = _send("PATCH", _url(caminhoCodificado({"memories", id})), std::move(o));
  nlohmann::json r = co_await std::move(pedido);
  co_return ZuMemory::fromJson(r);
}

base::Tarefa<nlohmann::json> ZiVidu::apagarMemoria(std::string id) const {
  auto pedido = _send("DELETE", _url(caminhoCodificado({"memories", id})));
  nlohmann::json r = co_await std::move(pedido);
  co_return r;
}

} // namespace zerezi
