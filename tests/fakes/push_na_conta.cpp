// The account service's push routes, checking who asks.
#include "tests/fakes/push_na_conta.hpp"

#include <nlohmann/json.hpp>

namespace fakes {

struct PushNaConta::Estado {
  std::string conta;
  std::string chave;
  std::vector<nlohmann::json> eventos;
  std::vector<unsigned> recusas;
  std::function<void(const nlohmann::json&)> aoReceber;

  std::optional<RespostaDoServico> recusa(const PedidoAoServico& p) {
    if (p.cabecalho("Authorization") != "Bearer " + chave) {
      recusas.push_back(401);
      return RespostaDoServico{401, R"({"error":{"type":"nao_autorizado","message":"Sem chave."}})"};
    }
    if (p.cabecalho("X-Zerezi-Conta-Avisos") != conta) {
      recusas.push_back(403);
      return RespostaDoServico{403, R"({"error":{"type":"conta_nao_confirmada","message":"Conta não confirmada."}})"};
    }
    return std::nullopt;
  }
};

PushNaConta::PushNaConta(ServicoDeConta& servico, std::string contaConfirmada, std::string chave)
    : e_(std::make_shared<Estado>()) {
  e_->conta = std::move(contaConfirmada);
  e_->chave = std::move(chave);
  std::weak_ptr<Estado> fraco = e_;
  servico.responder("POST", "/zu/push/evento", [fraco](const PedidoAoServico& p) -> RespostaDoServico {
    auto e = fraco.lock();
    if (!e) return {410, "{}"};
    if (auto r = e->recusa(p)) return *r;
    auto corpo = nlohmann::json::parse(p.corpo, nullptr, false);
    if (!corpo.is_object()) return {400, R"({"error":{"type":"corpo_invalido","message":"JSON."}})"};
    e->eventos.push_back(std::move(corpo));
    if (e->aoReceber) e->aoReceber(e->eventos.back());
    return {200, R"({"ok":true})"};
  });
  auto aparelho = [fraco](const PedidoAoServico& p) -> RespostaDoServico {
    auto e = fraco.lock();
    if (!e) return {410, "{}"};
    if (auto r = e->recusa(p)) return *r;
    return {200, R"({"ok":true})"};
  };
  servico.responder("POST", "/zu/push/aparelho", aparelho);
  servico.responder("DELETE", "/zu/push/aparelho", aparelho);
}

PushNaConta::~PushNaConta() = default;

std::vector<nlohmann::json> PushNaConta::eventos() const { return e_->eventos; }
std::vector<unsigned> PushNaConta::recusas() const { return e_->recusas; }
void PushNaConta::aoReceber(std::function<void(const nlohmann::json&)> ouvinte) { e_->aoReceber = std::move(ouvinte); }

} // namespace fakes
