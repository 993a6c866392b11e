#include "sync/zu_registros.hpp"

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "data/registros/linha.hpp"

namespace zerezi {

namespace {

using nlohmann::json;
namespace campo = base::campo;
using campo::membro;

// Strict readers of a record: a present value of another kind fails the reading.
std::int64_t comoInteiro(const json& v, const char* chave) {
  if (auto n = campo::comoInteiro(v)) return *n;
  throw ErroDeRegistro(std::string("'") + chave + "' não é um número");
}

std::int64_t inteiro(const json& m, const char* chave) {
  const json* v = membro(m, chave);
  return v ? comoInteiro(*v, chave) : 0;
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

// A list member: absent or null is empty; another kind fails the reading.
const json* lista(const json& m, const char* chave) {
  const json* v = membro(m, chave);
  if (!v) return nullptr;
  if (!v->is_array()) throw ErroDeRegistro(std::string("'") + chave + "' não é uma lista");
  return v;
}

bool hexMinusculo(const std::string& t, std::size_t tamanho) {
  if (t.size() != tamanho) return false;
  for (char c : t) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool idDeVideo(const std::string& id) { return hexMinusculo(id, 32); }

// Plans may be long; mentions and approvals are short.
std::optional<ContentPart> parteDeMetadado(const json& item) {
  if (!item.is_object()) return std::nullopt;
  const json* tipo = membro(item, "type");
  const json* txt = membro(item, "text");
  if (!tipo || !tipo->is_string() || !txt || !txt->is_string()) return std::nullopt;
  const std::string& t = tipo->get_ref<const std::string&>();
  std::size_t maximo = 0;
  if (t == "plano") maximo = 200000;
  else if (t == "mencao" || t == "plano_aprovado") maximo = 40000;
  else return std::nullopt;
  const std::string& corpo = txt->get_ref<const std::string&>();
  if (corpo.size() > maximo && base::comprimentoUtf16(corpo) > maximo) return std::nullopt;
  return ContentPart::metadado(corpo, t);
}

// Memory times: small values are seconds, the rest milliseconds.
std::int64_t tempoDaMemoria(const json& m, const char* chave) {
  const std::int64_t v = inteiro(m, chave);
  if (v >= 1 && v <= 99999999999LL) return v * 1000;
  return v;
}

} // namespace

ZuRotuloConta ZuRotuloConta::fromJson(const nlohmann::json& mapa) {
  ZuRotuloConta r;
  r.id = campo::formaDeTexto(mapa, "id");
  r.cor = campo::formaDeTexto(mapa, "cor");
  const json* n = membro(mapa, "nome");
  if (n && n->is_object()) {
    for (const auto& [k, v] : n->items()) r.nomes[k] = v.is_string() ? v.get<std::string>() : serializado(v);
  } else {
    r.nomes["pt"] = n ? campo::formaDeTexto(mapa, "nome") : r.id;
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
  return ZuAtalho{campo::formaDeTexto(mapa, "id"), campo::formaDeTexto(mapa, "titulo"),
                  campo::formaDeTexto(mapa, "descricao"), campo::formaDeTexto(mapa, "icone"),
                  campo::formaDeTexto(mapa, "url")};
}

nlohmann::json ZuAtalho::toJson() const {
  return json{{"id", id}, {"titulo", titulo}, {"descricao", descricao}, {"icone", icone}, {"url", url}};
}

ZuAccount ZuAccount::fromJson(const nlohmann::json& mapa) {
  ZuAccount c;
  if (!mapa.is_object()) return c;
  c.bruto = serializado(mapa);
  c.id = campo::formaDeTexto(mapa, "id");
  c.nome = campo::formaDeTexto(mapa, "name");
  c.email = campo::formaDeTexto(mapa, "email");
  c.role = campo::formaDeTexto(mapa, "role", "user");
  c.avatarUrl = campo::formaDeTexto(mapa, "avatar_url");
  if (membro(mapa, "conversations")) c.conversationCount = inteiro(mapa, "conversations");
  c.plan = campo::formaDeTexto(mapa, "plan");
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
  c.papel = campo::formaDeTexto(mapa, "papel");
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

ZuCloudFile ZuCloudFile::fromJson(const nlohmann::json& mapa) {
  ZuCloudFile f;
  if (!mapa.is_object()) return f;
  f.id = campo::formaDeTexto(mapa, "id");
  f.name = campo::formaDeTexto(mapa, "name", "arquivo");
  f.mime = campo::formaDeTexto(mapa, "mime", "application/octet-stream");
  f.size = inteiro(mapa, "size");
  f.index = inteiro(mapa, "index");
  f.isImage = campo::formaDeTexto(mapa, "type") == "image";
  f.sensitive = campo::booleano(mapa, "sensitive", false);
  std::string soma = base::minusculasAscii(campo::formaDeTexto(mapa, "sha256"));
  if (hexMinusculo(soma, 64)) f.sha256 = std::move(soma);
  if (const json* v = membro(mapa, "video"); v && v->is_object() && idDeVideo(campo::formaDeTexto(*v, "id"))) {
    f.video = serializado(*v);
  }
  return f;
}

nlohmann::ordered_json infoDoVideoSincronizado(const nlohmann::json& video, const ZuCloudFile& arquivo) {
  nlohmann::ordered_json info = nlohmann::ordered_json::object();
  info["id"] = campo::formaDeTexto(video, "id");
  info["estado"] = "pronto";
  info["fase"] = "pronto";
  info["progresso"] = 100;
  double duracao = 0;
  if (const json* d = membro(video, "duracao")) {
    if (!d->is_number()) throw ErroDeRegistro("'duracao' não é um número");
    duracao = d->get<double>();
  }
  info["duracao"] = duracao;
  for (const char* chave : {"resolucao", "formato", "tipo"}) {
    if (membro(video, chave)) info[chave] = campo::formaDeTexto(video, chave);
  }
  info["sensivel"] = arquivo.sensitive;
  info["cloud_id"] = arquivo.id;
  info["bytes"] = arquivo.size;
  return info;
}

ZuMessage ZuMessage::fromJson(const nlohmann::json& mapa) {
  ZuMessage m;
  if (!mapa.is_object()) return m;
  if (const json* partes = lista(mapa, "metadata_parts")) {
    for (const auto& item : *partes) {
      if (m.metadataParts.size() >= 10) break;
      if (auto p = parteDeMetadado(item)) m.metadataParts.push_back(std::move(*p));
    }
  }
  if (const json* p = membro(mapa, "parent_id"); p && p->is_string() && p->get_ref<const std::string&>().size() <= 720) {
    const std::string& pai = p->get_ref<const std::string&>();
    if (base::comprimentoUtf16(pai) <= 180) m.parentId = pai;
  }
  m.id = campo::formaDeTexto(mapa, "id");
  m.role = campo::formaDeTexto(mapa, "role", "user");
  m.content = campo::formaDeTexto(mapa, "content");
  m.model = campo::formaDeTexto(mapa, "model");
  m.createdAt = inteiro(mapa, "created_at");
  if (const json* imagens = lista(mapa, "images")) {
    for (const auto& item : *imagens) {
      if (!item.is_object()) continue;
      std::string url = campo::formaDeTexto(item, "url");
      if (url.rfind("data:image/", 0) != 0) continue;
      m.images.push_back(std::move(url));
      m.imageIndexes.push_back(inteiro(item, "index"));
      m.imageSensitive.push_back(campo::booleano(item, "sensitive", false));
    }
  }
  if (const json* apagadas = lista(mapa, "deleted_media")) {
    for (const auto& item : *apagadas) m.deletedMedia.push_back(item.is_null() ? 0 : comoInteiro(item, "deleted_media"));
  }
  if (const json* arquivos = lista(mapa, "files")) {
    for (const auto& item : *arquivos) {
      if (!item.is_object()) continue;
      ZuCloudFile f = ZuCloudFile::fromJson(item);
      if (!f.id.empty()) m.files.push_back(std::move(f));
    }
  }
  if (const json* fontes = lista(mapa, "sources")) {
    for (const auto& item : *fontes) {
      if (!item.is_object()) continue;
      WebSource w = WebSource::fromJson(nlohmann::ordered_json::parse(serializado(item)));
      if (!w.link().empty()) m.sources.push_back(std::move(w));
    }
  }
  return m;
}

ZuMemory ZuMemory::fromJson(const nlohmann::json& mapa) {
  ZuMemory m;
  if (!mapa.is_object()) return m;
  m.id = campo::formaDeTexto(mapa, "id");
  m.texto = campo::formaDeTexto(mapa, "texto");
  m.ativa = flag(mapa, "ativa", true);
  m.automatica = flag(mapa, "automatica", false);
  m.origem = campo::formaDeTexto(mapa, "origem", "da sua conta");
  m.revisao = inteiro(mapa, "revisao");
  m.createdAt = tempoDaMemoria(mapa, "created_at");
  m.updatedAt = tempoDaMemoria(mapa, "updated_at");
  return m;
}

ZuSessao ZuSessao::fromJson(const nlohmann::json& mapa) {
  ZuSessao s;
  if (!mapa.is_object()) return s;
  s.apiKey = campo::formaDeTexto(mapa, "api_key");
  if (const json* u = objeto(mapa, "user")) s.email = campo::formaDeTexto(*u, "email");
  return s;
}

ZuDeletedConversation ZuDeletedConversation::fromJson(const nlohmann::json& mapa) {
  return ZuDeletedConversation{campo::formaDeTexto(mapa, "id"), campo::formaDeTexto(mapa, "client_id"),
                               inteiro(mapa, "deleted_at")};
}

ZuEvent::ZuEvent(std::string nome, nlohmann::json data)
    : nome_(std::move(nome)), data_(std::make_shared<const json>(std::move(data))) {}

std::string ZuEvent::id() const { return campo::formaDeTexto(*data_, "id"); }

std::int64_t ZuEvent::revision() const {
  const json* v = membro(*data_, "revision");
  if (!v || !v->is_number()) return 0;
  return comoInteiro(*v, "revision");
}

ZuPage ZuPage::fromJson(const nlohmann::json& mapa) {
  ZuPage p;
  if (const json* dados = lista(mapa, "data")) {
    for (const auto& item : *dados) {
      if (!item.is_object()) throw ErroDeRegistro("conversa da página não é um objeto");
      p.conversations.push_back(ZuConversation::fromJson(item));
    }
  }
  if (const json* c = membro(mapa, "next_cursor")) {
    if (!c->is_string()) throw ErroDeRegistro("'next_cursor' não é um texto");
    p.nextCursor = c->get<std::string>();
  }
  p.hasMore = flag(mapa, "has_more", false);
  if (const json* apagadas = lista(mapa, "deleted")) {
    for (const auto& item : *apagadas) {
      if (!item.is_object()) continue;
      ZuDeletedConversation d = ZuDeletedConversation::fromJson(item);
      if (!d.id.empty()) p.deleted.push_back(std::move(d));
    }
  }
  return p;
}

ZuConversation ZuConversation::fromJson(const nlohmann::json& mapa) {
  ZuConversation c;
  if (!mapa.is_object()) return c;
  c.bruto = serializado(mapa);
  c.id = campo::formaDeTexto(mapa, "id");
  c.title = campo::formaDeTexto(mapa, "title", "Sem título");
  c.model = campo::formaDeTexto(mapa, "model");
  c.createdAt = inteiro(mapa, "created_at");
  c.updatedAt = inteiro(mapa, "updated_at");
  c.revision = inteiro(mapa, "revision");
  c.messageCount = inteiro(mapa, "message_count");
  c.pinned = flag(mapa, "pinned", false);
  c.origem = campo::formaDeTexto(mapa, "origem");
  c.clientId = campo::formaDeTexto(mapa, "client_id");
  if (const json* m = membro(mapa, "messages")) {
    if (!m->is_array()) throw ErroDeRegistro("'messages' não é uma lista");
    for (const auto& item : *m) {
      if (!item.is_object()) throw ErroDeRegistro("mensagem do servidor não é um objeto");
      c.messages.push_back(ZuMessage::fromJson(item));
    }
    c.messagesJson = serializado(*m);
  }
  return c;
}

} // namespace zerezi
