#include "mensagens/atendente/agente_do_atendente_chamadas.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "mensagens/atendente/agente_do_atendente.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace agente_chamadas_detalhe {

using Json = nlohmann::json;

std::string comoTexto(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  return v.dump();
}

std::string textoDe(const Json& obj, const char* chave) {
  if (!obj.is_object()) return {};
  auto it = obj.find(chave);
  return it == obj.end() ? std::string() : comoTexto(*it);
}

const Json* listaDe(const Json& obj, const char* chave) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(chave);
  return it != obj.end() && it->is_array() ? &*it : nullptr;
}

std::vector<FerramentaDoAgente> ferramentasDe(const Json& obj) {
  std::vector<FerramentaDoAgente> r;
  if (const Json* lista = listaDe(obj, "ferramentas"))
    for (const auto& f : *lista) {
      if (!f.is_object()) continue;
      auto leitura = f.find("leitura");
      r.push_back({textoDe(f, "nome"), leitura != f.end() && leitura->is_boolean() && leitura->get<bool>()});
    }
  return r;
}

// Ids are the service's tokens; encoded all the same, so that none can climb
// to another endpoint.
std::string caminhoDoAgente(std::string_view agenteId) {
  return "/atendente/agentes" + caminhoCodificado({agenteId});
}

std::string caminhoDoMcp(std::string_view agenteId, std::string_view mcpId) {
  return caminhoDoAgente(agenteId) + "/mcp" + caminhoCodificado({mcpId});
}

} // namespace agente_chamadas_detalhe

namespace agc = agente_chamadas_detalhe;

std::string nomeVisivelDaFerramenta(std::string_view nome) {
  const auto corte = nome.rfind("__");
  return std::string(corte == std::string_view::npos ? nome : nome.substr(corte + 2));
}

FerramentasDoAgente FerramentasDoAgente::de(const ValorJson& resposta) {
  const agc::Json r(resposta.json());
  FerramentasDoAgente f;
  if (const auto* proprios = agc::listaDe(r, "proprios"))
    for (const auto& p : *proprios) {
      if (!p.is_object()) continue;
      FerramentasDoMcp m{agc::textoDe(p, "id"), agc::textoDe(p, "erro"), agc::ferramentasDe(p), {}};
      if (const auto* escrita = agc::listaDe(p, "escrita"))
        for (const auto& e : *escrita) m.escrita.push_back(agc::comoTexto(e));
      f.proprios.push_back(std::move(m));
    }
  if (const auto* conectores = agc::listaDe(r, "conectores"))
    for (const auto& c : *conectores)
      if (c.is_object()) f.conectores.push_back({agc::textoDe(c, "slug"), agc::ferramentasDe(c)});
  return f;
}

const FerramentasDoMcp* FerramentasDoAgente::doMcp(std::string_view mcpId) const {
  for (const auto& p : proprios)
    if (p.id == mcpId) return &p;
  return nullptr;
}

std::vector<FerramentaDoAgente> FerramentasDoAgente::doConector(std::string_view slug) const {
  std::vector<FerramentaDoAgente> r;
  for (const auto& c : conectores)
    if (c.slug == slug) r.insert(r.end(), c.ferramentas.begin(), c.ferramentas.end());
  return r;
}

std::vector<std::string> escritaDoMcpCom(const std::optional<FerramentasDoAgente>& ferramentas,
                                         std::string_view mcpId, const std::string& nome, bool liberar) {
  std::vector<std::string> r;
  if (ferramentas)
    if (const auto* m = ferramentas->doMcp(mcpId)) r = m->escrita;
  if (liberar) {
    if (std::find(r.begin(), r.end(), nome) == r.end()) r.push_back(nome);
  } else {
    std::erase(r, nome);
  }
  return r;
}

TesteDoAgente TesteDoAgente::de(const ValorJson& resposta) {
  const agc::Json r(resposta.json());
  return {agc::textoDe(r, "acao"), agc::textoDe(r, "resposta"), agc::textoDe(r, "motivo")};
}

base::Tarefa<FerramentasDoAgente> ChamadasDoAgente::ferramentas(std::string agenteId) {
  auto pedido =
      MensagensApi::pedir("GET", agc::caminhoDoAgente(agenteId) + "/ferramentas", nullptr, prazoDasFerramentas);
  auto r = co_await std::move(pedido);
  co_return FerramentasDoAgente::de(ValorJson(nlohmann::ordered_json(r)));
}

base::Tarefa<std::optional<ValorJson>> ChamadasDoAgente::adicionarMcp(std::string agenteId, std::string url,
                                                                      std::string token, std::string nome) {
  agc::Json corpo = {
      {"url", aparadoDoAgente(url)}, {"token", aparadoDoAgente(token)}, {"nome", aparadoDoAgente(nome)}};
  auto pedido = MensagensApi::pedir("POST", agc::caminhoDoAgente(agenteId) + "/mcp", std::move(corpo), prazoDoMcp);
  auto r = co_await std::move(pedido);
  auto mcp = r.is_object() ? r.find("mcp") : r.end();
  if (!r.is_object() || mcp == r.end() || !mcp->is_object()) co_return std::nullopt;
  co_return ValorJson(nlohmann::ordered_json(*mcp));
}

base::Tarefa<void> ChamadasDoAgente::liberarEscritaMcp(std::string agenteId, std::string mcpId,
                                                       std::vector<std::string> escrita) {
  agc::Json corpo = {{"escrita", std::move(escrita)}};
  auto pedido = MensagensApi::pedir("PATCH", agc::caminhoDoMcp(agenteId, mcpId), std::move(corpo));
  co_await std::move(pedido);
}

base::Tarefa<void> ChamadasDoAgente::removerMcp(std::string agenteId, std::string mcpId) {
  auto pedido = MensagensApi::pedir("DELETE", agc::caminhoDoMcp(agenteId, mcpId));
  co_await std::move(pedido);
}

base::Tarefa<TesteDoAgente> ChamadasDoAgente::testar(std::string agenteId, std::string pergunta) {
  agc::Json corpo = {{"pergunta", std::move(pergunta)}};
  auto pedido =
      MensagensApi::pedir("POST", agc::caminhoDoAgente(agenteId) + "/testar", std::move(corpo), prazoDoTeste);
  auto r = co_await std::move(pedido);
  co_return TesteDoAgente::de(ValorJson(nlohmann::ordered_json(r)));
}

} // namespace zerezi
