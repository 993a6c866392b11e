#include "sync/zu_registros.hpp"

#include <nlohmann/json.hpp>

namespace zerezi {

namespace {

std::string texto(const nlohmann::json& m, const char* chave) {
  auto it = m.find(chave);
  if (it == m.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

std::int64_t inteiro(const nlohmann::json& m, const char* chave) {
  auto it = m.find(chave);
  if (it == m.end() || !it->is_number()) return 0;
  return it->is_number_integer() ? it->get<std::int64_t>() : static_cast<std::int64_t>(it->get<double>());
}

} // namespace

ZuAccount ZuAccount::fromJson(const nlohmann::json& mapa) {
  ZuAccount c;
  if (!mapa.is_object()) return c;
  c.bruto = mapa.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  c.id = texto(mapa, "id");
  c.email = texto(mapa, "email");
  c.nome = texto(mapa, "name");
  if (c.nome.empty()) c.nome = texto(mapa, "nome");
  c.role = texto(mapa, "role");
  c.plan = texto(mapa, "plan");
  c.avatarUrl = texto(mapa, "avatar_url");
  if (auto it = mapa.find("conversation_count"); it != mapa.end() && it->is_number()) c.conversationCount = inteiro(mapa, "conversation_count");
  if (auto it = mapa.find("features"); it != mapa.end() && it->is_object()) {
    auto z = it->find("zu_mode");
    c.zuMode = z != it->end() && z->is_boolean() && z->get<bool>();
  }
  return c;
}

nlohmann::json ZuAccount::toJson() const {
  nlohmann::json m = nlohmann::json::parse(bruto, nullptr, false);
  if (!m.is_object()) m = nlohmann::json::object();
  m["id"] = id;
  m["email"] = email;
  m["name"] = nome;
  m["role"] = role;
  m["plan"] = plan;
  m["avatar_url"] = avatarUrl;
  if (!m["features"].is_object()) m["features"] = nlohmann::json::object();
  m["features"]["zu_mode"] = zuMode;
  if (conversationCount) m["conversation_count"] = *conversationCount;
  return m;
}

ZuConversation ZuConversation::fromJson(const nlohmann::json& mapa) {
  ZuConversation c;
  if (!mapa.is_object()) return c;
  c.bruto = mapa.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  c.id = texto(mapa, "id");
  c.clientId = texto(mapa, "client_id");
  c.title = texto(mapa, "title");
  c.revision = inteiro(mapa, "revision");
  c.createdAt = inteiro(mapa, "created_at");
  c.updatedAt = inteiro(mapa, "updated_at");
  if (auto it = mapa.find("messages"); it != mapa.end() && it->is_array()) {
    c.messagesJson = it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  return c;
}

} // namespace zerezi
