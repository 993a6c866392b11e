#include "tests/fakes/relato_automatico_na_conta.hpp"

#include <set>

#include <nlohmann/json.hpp>

namespace fakes {

using nlohmann::ordered_json;

struct RelatoAutomaticoNaConta::Estado {
  std::set<std::string> chaves;
  std::vector<ordered_json> relatos;
  int recusados = 0;
};

RelatoAutomaticoNaConta::RelatoAutomaticoNaConta(ServicoDeConta& servico, const std::string& chave)
    : e_(std::make_shared<Estado>()) {
  e_->chaves.insert(chave);
  std::weak_ptr<Estado> fraco = e_;
  servico.responder("POST", kCaminho, [fraco](const PedidoAoServico& pedido) -> RespostaDoServico {
    auto e = fraco.lock();
    const std::string a = pedido.cabecalho("Authorization").value_or("");
    if (!e || !a.starts_with("Bearer ") || !e->chaves.count(a.substr(7))) {
      if (e) ++e->recusados;
      return {401, R"({"ok":false,"error":"nao_autorizado"})"};
    }
    if (pedido.cabecalho("Content-Type").value_or("").find("application/json") == std::string::npos)
      return {415, R"({"ok":false,"error":"tipo"})"};
    ordered_json corpo = ordered_json::parse(pedido.corpo, nullptr, false);
    if (!corpo.is_object()) return {400, R"({"ok":false,"error":"json"})"};
    e->relatos.push_back(std::move(corpo));
    return {200, R"({"ok":true})"};
  });
}

RelatoAutomaticoNaConta::~RelatoAutomaticoNaConta() = default;

void RelatoAutomaticoNaConta::aceitar(const std::string& chave) { e_->chaves.insert(chave); }
const std::vector<ordered_json>& RelatoAutomaticoNaConta::relatos() const { return e_->relatos; }
int RelatoAutomaticoNaConta::recusados() const { return e_->recusados; }

std::vector<ordered_json> RelatoAutomaticoNaConta::doTipo(const std::string& tipo) const {
  std::vector<ordered_json> saida;
  for (const auto& r : e_->relatos)
    if (r.value("tipo", "") == tipo) saida.push_back(r);
  return saida;
}

} // namespace fakes
