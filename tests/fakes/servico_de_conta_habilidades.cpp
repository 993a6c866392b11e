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

namespace servico_de_conta_habilidades_detalhe {

RespostaDoServico erroDaMeta(unsigned status, const std::string& mensagem) {
  return RespostaDoServico{status, json{{"error", {{"message", mensagem}}}}.dump()};
}

// Where the attempt under way stands: "pending", "confirmar", "escolher" or how it ended.
std::string fase(const ServicoDeConta::MetaDaConta& m) {
  if (m.consultasAteEscolher > 0 && m.consultas >= m.consultasAteEscolher) return m.fim;
  if (m.consultasAteConfirmar > 0 && m.consultas >= m.consultasAteConfirmar) return "confirmar";
  return "pending";
}

} // namespace servico_de_conta_habilidades_detalhe

ServicoDeConta::MetaDaConta& ServicoDeConta::atenderMeta() {
  using namespace servico_de_conta_habilidades_detalhe;
  auto* h = &contaDeHabilidades();
  auto meta = std::make_shared<MetaDaConta>();
  const std::string raiz = "/zu/mensagens";
  auto stateDe = [](int tentativa) { return "estado-meta-" + std::to_string(tentativa); };
  responder("GET", raiz + "/", [meta](const PedidoAoServico&) {
    return RespostaDoServico{200, json{{"contas", json::parse(meta->contasDaCaixa)}}.dump()};
  });
  responder("POST", raiz + "/meta/iniciar", [meta, stateDe](const PedidoAoServico&) {
    meta->consultas = 0;
    return RespostaDoServico{200, json{{"state", stateDe(++meta->tentativas)},
                                       {"url", meta->urlDeAutorizacao},
                                       {"codigo", meta->codigo}}
                                      .dump()};
  });
  responder("GET", raiz + "/meta/estado", [meta, stateDe](const PedidoAoServico& p) {
    if (camposDaConsulta(p.consulta)["state"] != stateDe(meta->tentativas))
      return erroDaMeta(404, "Tentativa não encontrada.");
    if (meta->falhas > 0) {
      --meta->falhas;
      return erroDaMeta(502, "Meta fora do ar");
    }
    ++meta->consultas;
    const std::string agora = fase(*meta);
    if (agora == "pending" || agora == "confirmar") return RespostaDoServico{200, json{{"status", agora}}.dump()};
    if (agora == "escolher")
      return RespostaDoServico{200, json{{"status", "escolher"}, {"paginas", json::parse(meta->paginas)}}.dump()};
    if (agora == "expirou") return erroDaMeta(410, "A tentativa expirou. Comece de novo.");
    return RespostaDoServico{200, json{{"status", agora}, {"error", meta->erro}}.dump()};
  });
  responder("POST", raiz + "/meta/conectar", [h, meta, stateDe](const PedidoAoServico& p) {
    const json corpo = json::parse(p.corpo, nullptr, false);
    if (!corpo.is_object() || corpo.value("state", std::string()) != stateDe(meta->tentativas) ||
        fase(*meta) != "escolher")
      return erroDaMeta(409, "A tentativa não está pronta.");
    json contas = json::array();
    if (!meta->conectaNada && corpo.contains("escolhas") && corpo["escolhas"].is_array())
      for (const auto& e : corpo["escolhas"]) {
        const std::string pagina = e.value("page_id", std::string());
        for (const std::string canal : {"messenger", "instagram"})
          if (e.value(canal, false)) contas.push_back({{"id", canal + ":" + pagina}, {"canal", canal}, {"nome", pagina}});
      }
    json naCaixa = json::parse(meta->contasDaCaixa);
    for (const auto& c : contas) naCaixa.push_back(c);
    meta->contasDaCaixa = naCaixa.dump();
    for (auto& e : h->catalogo)
      if (e.is_object() && e.value("id", std::string()) == "meta_paginas") {
        for (const auto& c : contas) e["contas_meta"].push_back(c);
        e["conectado"] = !e["contas_meta"].empty();
      }
    return RespostaDoServico{200, json{{"contas", contas}}.dump()};
  });
  responderPorPrefixo("DELETE", raiz + "/meta/conta/", [h, meta, raiz](const PedidoAoServico& p) {
    const std::string id = p.caminho.substr((raiz + "/meta/conta/").size());
    auto semAConta = [&id](const json& lista) {
      json restantes = json::array();
      for (const auto& c : lista)
        if (!c.is_object() || c.value("id", std::string()) != id) restantes.push_back(c);
      return restantes;
    };
    meta->contasDaCaixa = semAConta(json::parse(meta->contasDaCaixa)).dump();
    for (auto& e : h->catalogo)
      if (e.is_object() && e.value("id", std::string()) == "meta_paginas" && e.contains("contas_meta")) {
        e["contas_meta"] = semAConta(e["contas_meta"]);
        e["conectado"] = !e["contas_meta"].empty();
      }
    return RespostaDoServico{200, R"({"ok":true})"};
  });
  return *meta;
}

} // namespace fakes
