// The account's skills catalogue and its connection routes, as the fake service keeps them.
#include <memory>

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

ServicoDeConta::MetaDaConta& ServicoDeConta::atenderMeta() {
  auto* h = &contaDeHabilidades();
  auto meta = std::make_shared<MetaDaConta>();
  const std::string raiz = "/zu/mensagens";
  responder("GET", raiz + "/", [meta](const PedidoAoServico&) {
    return RespostaDoServico{200, json{{"contas", json::parse(meta->contasDaCaixa)}}.dump()};
  });
  responder("POST", raiz + "/meta/iniciar", [meta](const PedidoAoServico&) {
    return RespostaDoServico{
        200, json{{"state", "estado-meta-1"}, {"url", meta->urlDeAutorizacao}, {"codigo", meta->codigo}}.dump()};
  });
  responder("GET", raiz + "/meta/estado", [meta](const PedidoAoServico&) {
    if (++meta->consultas < meta->consultasAteEscolher) return RespostaDoServico{200, R"({"status":"pending"})"};
    return RespostaDoServico{200, json{{"status", "escolher"}, {"paginas", json::parse(meta->paginas)}}.dump()};
  });
  responder("POST", raiz + "/meta/conectar", [h](const PedidoAoServico& p) {
    const json corpo = json::parse(p.corpo, nullptr, false);
    json contas = json::array();
    if (corpo.is_object() && corpo.contains("escolhas") && corpo["escolhas"].is_array())
      for (const auto& e : corpo["escolhas"]) {
        const std::string pagina = e.value("page_id", std::string());
        for (const std::string canal : {"messenger", "instagram"})
          if (e.value(canal, false)) contas.push_back({{"id", canal + ":" + pagina}, {"canal", canal}, {"nome", pagina}});
      }
    for (auto& e : h->catalogo)
      if (e.is_object() && e.value("id", std::string()) == "meta_paginas") {
        for (const auto& c : contas) e["contas_meta"].push_back(c);
        e["conectado"] = !e["contas_meta"].empty();
      }
    return RespostaDoServico{200, json{{"contas", contas}}.dump()};
  });
  responderPorPrefixo("DELETE", raiz + "/meta/conta/", [h, raiz](const PedidoAoServico& p) {
    const std::string id = p.caminho.substr((raiz + "/meta/conta/").size());
    for (auto& e : h->catalogo)
      if (e.is_object() && e.value("id", std::string()) == "meta_paginas" && e.contains("contas_meta")) {
        json restantes = json::array();
        for (const auto& c : e["contas_meta"])
          if (!c.is_object() || c.value("id", std::string()) != id) restantes.push_back(c);
        e["contas_meta"] = restantes;
        e["conectado"] = !restantes.empty();
      }
    return RespostaDoServico{200, R"({"ok":true})"};
  });
  return *meta;
}

} // namespace fakes
