#include "tests/fakes/perfil_falso.hpp"

namespace fakes {

using nlohmann::json;

namespace {

RespostaDoServico ok(const json& corpo) { return RespostaDoServico{200, corpo.dump()}; }

} // namespace

PerfilFalso::PerfilFalso(ServicoDeConta& servico) : servico_(servico) {
  servico_.responder("GET", "/zu/me", [this](const PedidoAoServico&) { return ok(conta); });
  servico_.responder("POST", "/zu/me", [this](const PedidoAoServico& p) {
    if (recusarEdicao) return RespostaDoServico{recusarEdicao, R"({"error":{"message":"recusado"}})"};
    const json corpo = json::parse(p.corpo, nullptr, false);
    if (!corpo.is_object()) return RespostaDoServico{400, R"({"error":{"message":"corpo"}})"};
    if (corpo.contains("nome")) conta["name"] = corpo["nome"];
    if (corpo.contains("foto")) conta["foto"] = corpo["foto"];
    return ok(conta);
  });
  servico_.responder("GET", "/zu/atividade", [this](const PedidoAoServico&) { return ok(atividade); });
  servico_.responder("GET", "/zu/sessoes", [this](const PedidoAoServico&) { return ok({{"data", aparelhos}}); });
  servico_.responder("GET", "/zu/google", [this](const PedidoAoServico&) {
    if (googleIniciado && ++leiturasDoGoogle >= leiturasAteConectar) googleConectado = true;
    return ok({{"conectado", googleConectado}, {"email", googleConectado ? emailGoogle : ""}});
  });
  servico_.responder("POST", "/zu/google/iniciar", [this](const PedidoAoServico&) {
    googleIniciado = true;
    leiturasDoGoogle = 0;
    return ok(urlGoogle.empty() ? json::object() : json{{"url", urlGoogle}});
  });
  servico_.responder("DELETE", "/zu/google", [this](const PedidoAoServico&) {
    googleConectado = false;
    googleIniciado = false;
    return ok(json::object());
  });
}

} // namespace fakes
