#include "tests/fakes/conta_falsa.hpp"

#include <algorithm>
#include <tuple>

#include <glib.h>

namespace fakes {

namespace {

using nlohmann::json;

const std::string kConversas = "/zu/conversations";

RespostaDoServico comJson(unsigned status, const json& corpo) { return RespostaDoServico{status, corpo.dump()}; }

RespostaDoServico erro(unsigned status, const std::string& mensagem, const std::string& tipo) {
  return comJson(status, {{"error", {{"message", mensagem}, {"type", tipo}}}});
}

// A query member, decoded; empty when absent.
std::string daConsulta(const std::string& consulta, const std::string& nome) {
  std::string r;
  gchar** partes = g_strsplit(consulta.c_str(), "&", -1);
  for (gchar** p = partes; *p; ++p) {
    std::string par = *p;
    auto igual = par.find('=');
    if (par.substr(0, igual) != nome) continue;
    std::string v = igual == std::string::npos ? "" : par.substr(igual + 1);
    std::replace(v.begin(), v.end(), '+', ' ');
    if (char* d = g_uri_unescape_string(v.c_str(), nullptr)) {
      r = d;
      g_free(d);
    }
  }
  g_strfreev(partes);
  return r;
}

// Newest-updated first; the id breaks ties so the order is total.
bool antes(const ConversaFalsa& a, const ConversaFalsa& b) {
  return std::tie(b.updatedAt, a.id) < std::tie(a.updatedAt, b.id);
}

std::string cursorDe(const ConversaFalsa& c) { return std::to_string(c.updatedAt) + "|" + c.id; }

} // namespace

json comoJson(const ConversaFalsa& c, bool comMensagens) {
  json j = {{"id", c.id},
            {"title", c.title},
            {"model", c.model},
            {"created_at", c.createdAt},
            {"updated_at", c.updatedAt},
            {"revision", c.revision},
            {"message_count", c.mensagens.size()},
            {"pinned", c.pinned}};
  j["client_id"] = c.clientId.empty() ? json(nullptr) : json(c.clientId);
  if (comMensagens) {
    json lista = json::array();
    for (const auto& m : c.mensagens) {
      lista.push_back({{"id", m.id}, {"role", m.role}, {"content", m.content}, {"created_at", m.createdAt}});
    }
    j["messages"] = std::move(lista);
  }
  return j;
}

ContaFalsa::ContaFalsa(ServicoDeConta& servico) {
  servico.responder("GET", kConversas, [this](const PedidoAoServico& p) { return lista(p); });
  servico.responder("GET", "/zu/espaco", [this](const PedidoAoServico&) {
    contar("GET /zu/espaco");
    return comJson(200, espaco);
  });
  servico.responder("PUT", "/zu/espaco", [this](const PedidoAoServico& p) {
    contar("PUT /zu/espaco");
    json corpo = json::parse(p.corpo, nullptr, false);
    if (!corpo.is_object()) return erro(400, "corpo inválido", "invalid_request");
    // The keys sent replace the stored ones; a key left out keeps its value, and each write is a new revision.
    if (!espaco.is_object()) espaco = json::object();
    for (auto& [chave, valor] : corpo.items()) espaco[chave] = valor;
    espaco["revisao"] = espaco.value("revisao", 0) + 1;
    return comJson(200, espaco);
  });
  servico.responder("GET", "/zu/memories", [this](const PedidoAoServico&) {
    contar("GET /zu/memories");
    return comJson(200, {{"data", memorias}});
  });
  servico.responder("GET", "/zu/mcps", [this](const PedidoAoServico&) {
    contar("GET /zu/mcps");
    return comJson(200, mcps);
  });
  servico.responderOutros([this](const PedidoAoServico& p) { return umaConversa(p); });
}

void ContaFalsa::guardar(ConversaFalsa c) {
  std::string id = c.id;
  conversas_[id] = std::move(c);
}

void ContaFalsa::apagar(const std::string& id, std::int64_t deletedAt, const std::string& clientId) {
  conversas_.erase(id);
  json d = {{"id", id}, {"deleted_at", deletedAt}};
  if (!clientId.empty()) d["client_id"] = clientId;
  apagadas_.push_back(std::move(d));
}

const ConversaFalsa* ContaFalsa::conversa(const std::string& id) const {
  auto it = conversas_.find(id);
  return it == conversas_.end() ? nullptr : &it->second;
}

void ContaFalsa::falharAoBaixar(const std::string& id, FalhaDaConversa falha) { falhas_[id] = falha; }

int ContaFalsa::pedidosA(const std::string& rota) const {
  auto it = contagem_.find(rota);
  return it == contagem_.end() ? 0 : it->second;
}

void ContaFalsa::esquecerPedidos() {
  contagem_.clear();
  baixadas_.clear();
}

RespostaDoServico ContaFalsa::lista(const PedidoAoServico& p) {
  contar("GET " + kConversas);
  int limite = kPagina;
  if (std::string l = daConsulta(p.consulta, "limit"); !l.empty()) limite = std::clamp(std::atoi(l.c_str()), 1, kPagina);
  const std::string cursor = daConsulta(p.consulta, "cursor");

  std::vector<const ConversaFalsa*> ordem;
  ordem.reserve(conversas_.size());
  for (const auto& [id, c] : conversas_) ordem.push_back(&c);
  std::sort(ordem.begin(), ordem.end(), [](auto* a, auto* b) { return antes(*a, *b); });

  auto inicio = ordem.begin();
  if (!cursor.empty()) {
    const auto barra = cursor.find('|');
    if (barra == std::string::npos) return erro(400, "cursor inválido", "invalid_request");
    ConversaFalsa marca;
    marca.updatedAt = std::atoll(cursor.substr(0, barra).c_str());
    marca.id = cursor.substr(barra + 1);
    inicio = std::upper_bound(ordem.begin(), ordem.end(), &marca, [](auto* a, auto* b) { return antes(*a, *b); });
  }
  const auto fim = ordem.end() - inicio > limite ? inicio + limite : ordem.end();

  json dados = json::array();
  for (auto it = inicio; it != fim; ++it) dados.push_back(comoJson(**it, false));
  const bool mais = fim != ordem.end();
  json r = {{"data", std::move(dados)}, {"has_more", mais}};
  r["next_cursor"] = mais ? json(cursorDe(**(fim - 1))) : json(nullptr);
  r["deleted"] = cursor.empty() ? json(apagadas_) : json::array();
  return comJson(200, r);
}

RespostaDoServico ContaFalsa::umaConversa(const PedidoAoServico& p) {
  const std::string prefixo = kConversas + "/";
  if (p.caminho.rfind(prefixo, 0) != 0 || p.caminho.find('/', prefixo.size()) != std::string::npos) {
    return erro(404, "not found", "not_found");
  }
  const std::string id = p.caminho.substr(prefixo.size());
  contar(p.metodo + " " + kConversas + "/{id}");
  auto it = conversas_.find(id);

  if (p.metodo == "GET") {
    baixadas_.push_back(id);
    const auto falha = falhas_.find(id);
    if (falha != falhas_.end() && falha->second == FalhaDaConversa::ausente) {
      return erro(404, "conversa não encontrada", "not_found");
    }
    if (falha != falhas_.end() && falha->second == FalhaDaConversa::erroDoServidor) {
      return erro(500, "falha interna", "server_error");
    }
    if (falha != falhas_.end() && falha->second == FalhaDaConversa::respostaCortada) {
      return RespostaDoServico{200, R"({"id":")", {{"Content-Length", "4096"}}};
    }
    if (it == conversas_.end()) return erro(404, "conversa não encontrada", "not_found");
    return comJson(200, comoJson(it->second, true));
  }

  if (p.metodo != "PATCH" && p.metodo != "DELETE") return erro(405, "method not allowed", "invalid_request");
  if (it == conversas_.end()) return erro(404, "conversa não encontrada", "not_found");
  ConversaFalsa& c = it->second;
  if (auto esperada = p.cabecalho("If-Match"); esperada && *esperada != std::to_string(c.revision)) {
    return erro(409, "A conversa mudou em outro aparelho: revisão (" + std::to_string(c.revision) + ")",
                "conflict");
  }
  if (p.metodo == "DELETE") {
    const std::string clientId = c.clientId;
    apagar(id, agora, clientId);
    return comJson(200, json::object());
  }
  json corpo = json::parse(p.corpo, nullptr, false);
  if (!corpo.is_object()) return erro(400, "corpo inválido", "invalid_request");
  if (auto v = corpo.find("title"); v != corpo.end() && v->is_string()) c.title = v->get<std::string>();
  if (auto v = corpo.find("model"); v != corpo.end() && v->is_string()) c.model = v->get<std::string>();
  if (auto v = corpo.find("pinned"); v != corpo.end() && v->is_boolean()) c.pinned = v->get<bool>();
  ++c.revision;
  c.updatedAt = agora;
  return comJson(200, comoJson(c, true));
}

} // namespace fakes
