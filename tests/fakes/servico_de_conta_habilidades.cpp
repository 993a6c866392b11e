// The account's skills catalogue and its connection routes, as the fake service keeps them.
#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

using nlohmann::json;

struct ServicoDeConta::HabilidadesDaConta {
  json catalogo = json::array();
  ConexoesDaConta conexoes;

  json resposta() const { return json{{"data", catalogo}}; }

  // Entries a provider's connection reaches.
  static bool daConexao(const std::string& provedor, const std::string& id) {
    if (provedor == "google") return id.rfind("google_", 0) == 0;
    if (provedor == "database") return id == "database_read";
    if (provedor == "email") return id == "email_privado";
    if (provedor == "whatsapp") return id == "whatsapp";
    return id == provedor;
  }
  void marcar(const std::string& provedor, bool conectado) {
    for (auto& e : catalogo)
      if (e.is_object() && daConexao(provedor, e.value("id", std::string())))
        e["conectado"] = conectado;
  }
};

ServicoDeConta::HabilidadesDaConta& ServicoDeConta::contaDeHabilidades() {
  if (!habilidades_) habilidades_ = {new HabilidadesDaConta, [](HabilidadesDaConta* h) { delete h; }};
  return *habilidades_;
}

void ServicoDeConta::atenderHabilidades(json catalogo) {
  auto* h = &contaDeHabilidades();
  h->catalogo = std::move(catalogo);
  responder("GET", "/zu/skills", [h](const PedidoAoServico&) { return RespostaDoServico{200, h->resposta().dump()}; });
  responder("POST", "/zu/skills", [h](const PedidoAoServico& p) {
    const json corpo = json::parse(p.corpo, nullptr, false);
    const std::string id = corpo.is_object() ? corpo.value("id", std::string()) : std::string();
    for (auto& e : h->catalogo)
      if (e.is_object() && e.value("id", std::string()) == id) {
        e["ligada"] = corpo.value("ligar", false);
        return RespostaDoServico{200, h->resposta().dump()};
      }
    return RespostaDoServico{404, R"({"error":{"message":"Habilidade não encontrada."}})"};
  });
}

json& ServicoDeConta::habilidadesNaConta() { return contaDeHabilidades().catalogo; }

ServicoDeConta::ConexoesDaConta& ServicoDeConta::conexoesDaConta() { return contaDeHabilidades().conexoes; }

void ServicoDeConta::atenderConexoes() {
  auto* h = &contaDeHabilidades();
  for (const std::string provedor : {"github", "google"}) {
    responder("POST", "/zu/" + provedor + "/iniciar", [h](const PedidoAoServico&) {
      return RespostaDoServico{200, json{{"url", h->conexoes.urlDeAutorizacao}}.dump()};
    });
    responder("GET", "/zu/" + provedor, [h, provedor](const PedidoAoServico&) {
      const int n = ++h->conexoes.consultas[provedor];
      const bool feito = n >= h->conexoes.consultasAteConectar;
      if (feito) h->marcar(provedor, true);
      return RespostaDoServico{200, json{{"conectado", feito}}.dump()};
    });
  }
  for (const std::string provedor : {"database", "email", "whatsapp"})
    responder("POST", "/zu/" + provedor, [h, provedor](const PedidoAoServico&) {
      h->marcar(provedor, true);
      return RespostaDoServico{200, R"({"ok":true})"};
    });
  for (const std::string provedor : {"github", "google", "database", "email", "whatsapp"})
    responder("DELETE", "/zu/" + provedor, [h, provedor](const PedidoAoServico&) {
      h->marcar(provedor, false);
      return RespostaDoServico{200, R"({"ok":true})"};
    });
  responder("POST", "/zu/whatsapp/coexistencia/iniciar", [h](const PedidoAoServico&) {
    return RespostaDoServico{200, json{{"url", h->conexoes.urlDeAutorizacao}, {"state", "estado-coex-1"}}.dump()};
  });
  responder("GET", "/zu/whatsapp/coexistencia/status", [h](const PedidoAoServico&) {
    const int n = ++h->conexoes.consultas["coexistencia"];
    if (n < h->conexoes.consultasAteConectar) return RespostaDoServico{200, R"({"status":"pending"})"};
    h->marcar("whatsapp", true);
    return RespostaDoServico{200, R"({"status":"done","result":{"modo":"coexistencia"}})"};
  });
  responderPorPrefixo("DELETE", "/zu/meta/conta/", [](const PedidoAoServico&) {
    return RespostaDoServico{200, R"({"ok":true})"};
  });
}

} // namespace fakes
