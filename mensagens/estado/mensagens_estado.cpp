#include "mensagens/estado/mensagens_estado.hpp"

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/json_campos.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

using nlohmann::json;

MensagensEstado& MensagensEstado::instance() {
  static MensagensEstado m;
  return m;
}

void MensagensEstado::ligar() {
  if (ligado_) return;
  ligado_ = true;
  notifyListeners();
}

void MensagensEstado::limpar() {
  const bool havia = carregado_ || !contas_.empty();
  contas_.clear();
  carregado_ = false;
  if (!havia) return;
  ++revisao_;
  notifyListeners();
}

base::Tarefa<void> MensagensEstado::carregar() {
  auto leitura = MensagensApi::instance().credencial();
  const auto credencial = co_await std::move(leitura);
  if (!credencial) co_return;
  json resposta;
  try {
    const ZiVidu cliente(credencial->endereco, credencial->chave, std::chrono::seconds(25));
    auto pedido = cliente.mensagens("GET", "/", nullptr, Consulta{{"bridge_chatwoot_v1", "1"}});
    resposta = co_await std::move(pedido);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // The previous list stays; the next load tries again.
    co_return;
  }
  // An answer for an account that is no longer the signed-in one is dropped.
  auto depois = MensagensApi::instance().credencial();
  const auto atual = co_await std::move(depois);
  if (!atual || atual->endereco != credencial->endereco || atual->chave != credencial->chave) co_return;
  std::vector<ValorJson> contas;
  if (const json* lista = base::campo::membro(resposta, "contas"); lista && lista->is_array())
    for (const auto& c : *lista)
      if (c.is_object()) contas.emplace_back(nlohmann::ordered_json(c));
  contas_ = std::move(contas);
  carregado_ = true;
  ++revisao_;
  notifyListeners();
}

} // namespace zerezi
