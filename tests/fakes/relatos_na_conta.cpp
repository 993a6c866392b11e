#include "tests/fakes/relatos_na_conta.hpp"

#include <set>

#include <nlohmann/json.hpp>

#include "tests/fakes/relatos_no_servico.hpp"

namespace fakes {

using nlohmann::json;

struct RelatosNaConta::Estado {
  std::shared_ptr<LivroDeRelatos> livro;
  std::set<std::string> chaves;

  // The account behind the bearer key, empty when it is none of ours.
  std::string conta(const PedidoAoServico& pedido) const {
    const std::string a = pedido.cabecalho("Authorization").value_or("");
    if (!a.starts_with("Bearer ")) return {};
    const std::string chave = a.substr(7);
    return chaves.count(chave) ? chave : std::string();
  }
};

namespace {

RespostaDoServico naoAutorizado() { return {401, json{{"ok", false}, {"error", "nao_autorizado"}}.dump()}; }

} // namespace

RelatosNaConta::RelatosNaConta(ServicoDeConta& servico, std::shared_ptr<LivroDeRelatos> livro)
    : e_(std::make_shared<Estado>()) {
  e_->livro = livro ? std::move(livro) : std::make_shared<LivroDeRelatos>();
  e_->chaves.insert(kChave);
  std::weak_ptr<Estado> fraco = e_;
  servico.responder("POST", "/v1/zu/relato", [fraco](const PedidoAoServico& pedido) {
    auto e = fraco.lock();
    const std::string conta = e ? e->conta(pedido) : std::string();
    if (conta.empty()) return naoAutorizado();
    return e->livro->criar("conta:" + conta, pedido);
  });
  servico.responder("GET", "/v1/zu/meus-relatos", [fraco](const PedidoAoServico& pedido) {
    auto e = fraco.lock();
    const std::string conta = e ? e->conta(pedido) : std::string();
    if (conta.empty()) return naoAutorizado();
    if (camposDaConsulta(pedido.consulta)["produto"] != "chat-zerezi-ia")
      return RespostaDoServico{400, json{{"ok", false}, {"error", "produto"}}.dump()};
    return RespostaDoServico{200, json{{"ok", true}, {"relatos", e->livro->relatosDe("conta:" + conta)}}.dump()};
  });
}

RelatosNaConta::~RelatosNaConta() = default;

void RelatosNaConta::conta(const std::string& chave) { e_->chaves.insert(chave); }
LivroDeRelatos& RelatosNaConta::livro() { return *e_->livro; }
json& RelatosNaConta::relatosDe(const std::string& chave) { return e_->livro->relatosDe("conta:" + chave); }

} // namespace fakes
