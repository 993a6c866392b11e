#include "sync/zu_registros.hpp"

#include <nlohmann/json.hpp>

#include "data/registros/linha.hpp"

namespace zerezi {

namespace {

using nlohmann::json;

const json* membro(const json& m, const char* chave) {
  if (!m.is_object()) return nullptr;
  auto it = m.find(chave);
  if (it == m.end() || it->is_null()) return nullptr;
  return &*it;
}

// Any value turned into text, so a numeric id reads as its digits.
std::string texto(const json& m, const char* chave, const std::string& padrao = {}) {
  const json* v = membro(m, chave);
  if (!v) return padrao;
  if (v->is_string()) return v->get<std::string>();
  return v->dump(-1, ' ', false, json::error_handler_t::replace);
}

std::int64_t inteiro(const json& m, const char* chave) {
  const json* v = membro(m, chave);
  if (!v) return 0;
  if (v->is_number_integer()) return v->get<std::int64_t>();
  if (v->is_number_unsigned()) return static_cast<std::int64_t>(v->get<std::uint64_t>());
  if (v->is_number_float()) return static_cast<std::int64_t>(v->get<double>());
  throw ErroDeRegistro(std::string("'") + chave + "' não é um número");
}

bool flag(const json& m, const char* chave, bool padrao) {
  const json* v = membro(m, chave);
  if (!v) return padrao;
  if (!v->is_boolean()) throw ErroDeRegistro(std::string("'") + chave + "' não é verdadeiro nem falso");
  return v->get<bool>();
}

const json* objeto(const json& m, const char* chave) {
  const json* v = membro(m, chave);
  if (!v) return nullptr;
  if (!v->is_object()) throw ErroDeRegistro(std::string("'") + chave + "' não é um objeto");
  return v;
}

std::string serializado(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

constexpr std::size_t kAvatarNoRetrato = 98304;

} // namespace

ZuRotuloConta ZuRotuloConta::fromJson(const nlohmann::json& mapa) {
  ZuRotuloConta r;
  r.id = texto(mapa, "id");
  r.cor = texto(mapa, "cor");
  const json* n = membro(mapa, "nome");
  if (n && n->is_object()) {
    for (const auto& [k, v] : n->items()) r.nomes[k] = v.is_string() ? v.get<std::string>() : serializado(v);
  } else {
    r.nomes["pt"] = n ? texto(mapa, "nome") : r.id;
  }
  return r;
}

nlohmann::json ZuRotuloConta::toJson() const {
  json m = json::object();
  m["id"] = id;
  m["nome"] = nomes;
  m["cor"] = cor;
  return m;
}

std::string ZuRotuloConta::nome(const std::string& codigo) const {
  if (auto it = nomes.find(codigo); it != nomes.end()) return it->second;
  if (auto it = nomes.find("pt"); it != nomes.end()) return it->second;
  if (nomes.empty()) return id;
  return nomes.begin()->second;
}

ZuAtalho ZuAtalho::fromJson(const nlohmann::json& mapa) {
  return ZuAtalho{texto(mapa, "id"), texto(mapa, "titulo"), texto(mapa, "descricao"), texto(mapa, "icone"),
                  texto(mapa, "url")};
}

nlohmann::json ZuAtalho::toJson() const {
  return json{{"id", id}, {"titulo", titulo}, {"descricao", descricao}, {"icone", icone}, {"url", url}};
}

ZuAccount ZuAccount::fromJson(const nlohmann::json& mapa) {
  ZuAccount c;
  if (!mapa.is_object()) return c;
  c.bruto = serializado(mapa);
  c.id = texto(mapa, "id");
  c.nome = texto(mapa, "name");
  c.email = texto(mapa, "email");
  c.role = texto(mapa, "role", "user");
  c.avatarUrl = texto(mapa, "avatar_url");
  if (membro(mapa, "conversations")) c.conversationCount = inteiro(mapa, "conversations");
  c.plan = texto(mapa, "plan");
  if (const json* f = objeto(mapa, "features")) c.zuMode = flag(*f, "zu_mode", false);
  if (const json* u = objeto(mapa, "usage")) {
    c.mensagens = inteiro(*u, "mensagens");
    c.limiteMensagens = inteiro(*u, "limite_mensagens");
    c.ilimitado = flag(*u, "ilimitado", true);
    c.semana = inteiro(*u, "semana");
    c.limiteSemana = inteiro(*u, "limite_semana");
  }
  if (const json* u = objeto(mapa, "usage_external")) {
    c.chamadasExternas = inteiro(*u, "chamadas");
    c.limiteExterno = inteiro(*u, "limite");
  }
  if (const json* a = membro(mapa, "shortcuts")) {
    if (!a->is_array()) throw ErroDeRegistro("'shortcuts' não é uma lista");
    for (const auto& item : *a) {
      if (!item.is_object()) throw ErroDeRegistro("atalho da conta não é um objeto");
      c.atalhos.push_back(ZuAtalho::fromJson(item));
    }
  }
  c.papel = texto(mapa, "papel");
  if (const json* r = membro(mapa, "rotulos"); r && r->is_array()) {
    for (const auto& item : *r) {
      if (item.is_object()) c.rotulos.push_back(ZuRotuloConta::fromJson(item));
    }
  }
  return c;
}

nlohmann::json ZuAccount::toJson() const {
  json m = json::parse(bruto, nullptr, false);
  if (!m.is_object()) m = json::object();
  json s = toLocalSnapshot();
  for (auto it = s.begin(); it != s.end(); ++it) m[it.key()] = it.value();
  m["avatar_url"] = avatarUrl;
  return m;
}

nlohmann::json ZuAccount::toLocalSnapshot() const {
  json m = json::object();
  if (avatarUrl.rfind("data:image", 0) == 0 && avatarUrl.size() <= kAvatarNoRetrato) m["avatar_url"] = avatarUrl;
  m["id"] = id;
  m["name"] = nome;
  m["email"] = email;
  m["role"] = role;
  m["papel"] = papel;
  json rot = json::array();
  for (const auto& r : rotulos) rot.push_back(r.toJson());
  m["rotulos"] = std::move(rot);
  m["conversations"] = conversationCount.value_or(0);
  m["plan"] = plan;
  m["features"] = {{"zu_mode", zuMode}};
  m["usage"] = {{"mensagens", mensagens},
                {"limite_mensagens", limiteMensagens},
                {"ilimitado", ilimitado},
                {"semana", semana},
                {"limite_semana", limiteSemana}};
  m["usage_external"] = {{"chamadas", chamadasExternas}, {"limite", limiteExterno}};
  json at = json::array();
  for (const auto& a : atalhos) at.push_back(a.toJson());
  m["shortcuts"] = std::move(at);
  return m;
}

ZuConversation ZuConversation::fromJson(const nlohmann::json& mapa) {
  ZuConversation c;
  if (!mapa.is_object()) return c;
  c.bruto = serializado(mapa);
  c.id = texto(mapa, "id");
  c.title = texto(mapa, "title", "Sem título");
  c.model = texto(mapa, "model");
  c.createdAt = inteiro(mapa, "created_at");
  c.updatedAt = inteiro(mapa, "updated_at");
  c.revision = inteiro(mapa, "revision");
  c.messageCount = inteiro(mapa, "message_count");
  c.pinned = flag(mapa, "pinned", false);
  c.origem = texto(mapa, "origem");
  c.clientId = texto(mapa, "client_id");
  if (const json* m = membro(mapa, "messages")) {
    if (!m->is_array()) throw ErroDeRegistro("'messages' não é uma lista");
    for (const auto& item : *m) {
      if (!item.is_object()) throw ErroDeRegistro("mensagem do servidor não é um objeto");
    }
    c.messagesJson = serializado(*m);
  }
  return c;
}

} // namespace zerezi
