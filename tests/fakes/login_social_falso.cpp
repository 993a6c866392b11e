#include "tests/fakes/login_social_falso.hpp"

namespace fakes {

namespace {

nlohmann::json corpoDe(const PedidoAoServico& p) {
  nlohmann::json j = nlohmann::json::parse(p.corpo, nullptr, false);
  return j.is_discarded() ? nlohmann::json::object() : j;
}

RespostaDoServico json(const nlohmann::json& j) { return RespostaDoServico{200, j.dump()}; }

} // namespace

RespostaDoServico LoginSocialFalso::erro(unsigned status, nlohmann::json objeto) {
  return RespostaDoServico{status, nlohmann::json{{"error", std::move(objeto)}}.dump()};
}

LoginSocialFalso::LoginSocialFalso(ServicoDeConta& servico, std::string chave)
    : servico_(servico), chave_(std::move(chave)) {
  aoEntrar = [](const nlohmann::json&) {
    return json({{"api_key", "chave-social"}, {"user", {{"email", "pessoa@exemplo.com"}}}});
  };
  servico_.responder("POST", "/zu/social/iniciar", [this](const PedidoAoServico& p) {
    provedor_ = corpoDe(p).value("provider", "");
    return json(inicio);
  });
  servico_.responder("POST", "/zu/social/estado", [this](const PedidoAoServico&) {
    if (estados.empty()) return json({{"status", "done"}});
    RespostaDoServico r = estados.front();
    estados.pop_front();
    return r;
  });
  servico_.responder("POST", "/zu/auth/social", [this](const PedidoAoServico& p) { return aoEntrar(corpoDe(p)); });
  // The account's own routes refuse a request without its key.
  auto daConta = [this](std::function<RespostaDoServico(const PedidoAoServico&)> f) {
    return [this, f](const PedidoAoServico& p) {
      if (p.cabecalho("Authorization").value_or("") != "Bearer " + chave_)
        return erro(401, {{"type", "unauthorized"}, {"message", "Chave inválida."}});
      return f(p);
    };
  };
  servico_.responder("GET", "/zu/conta/social", daConta([this](const PedidoAoServico&) {
                       if (falhaDosLinks) return *falhaDosLinks;
                       return json(links);
                     }));
  servico_.responder("POST", "/zu/conta/social/vincular", daConta([this](const PedidoAoServico&) {
                       links[provedor_] = {{"conectado", true}, {"email", emailDoVinculo}};
                       return json(links);
                     }));
  servico_.responder("POST", "/zu/conta/social/desvincular", daConta([this](const PedidoAoServico& p) {
                       links[corpoDe(p).value("provider", "")] = {{"conectado", false}, {"email", ""}};
                       return json(links);
                     }));
}

std::vector<nlohmann::json> LoginSocialFalso::corposEm(const std::string& caminho) const {
  std::vector<nlohmann::json> r;
  for (const auto& p : servico_.pedidos())
    if (p.caminho == caminho) r.push_back(corpoDe(p));
  return r;
}

int LoginSocialFalso::pedidosEm(const std::string& caminho) const {
  int n = 0;
  for (const auto& p : servico_.pedidos()) n += p.caminho == caminho;
  return n;
}

} // namespace fakes
