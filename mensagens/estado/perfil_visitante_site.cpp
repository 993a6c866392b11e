#include "mensagens/estado/perfil_visitante_site.hpp"

#include <glib.h>

#include <array>

#include <nlohmann/json.hpp>

#include "mensagens/estado/envio_do_site.hpp"

namespace zerezi {

namespace perfil_visitante_detalhe {

constexpr std::int64_t kMaiorId = 2147483647;
constexpr std::int64_t kMaiorAsof = 253402300799; // 9999-12-31 23:59:59 UTC

struct CampoDeTexto {
  const char* chave;
  std::size_t limite; // in code points
  std::string PerfilVisitanteSite::*membro;
};

constexpr std::array<CampoDeTexto, 5> kTextos{{
    {"nome", 512, &PerfilVisitanteSite::nome},
    {"email", 254, &PerfilVisitanteSite::email},
    {"telefone", 40, &PerfilVisitanteSite::telefone},
    {"id_cliente", 128, &PerfilVisitanteSite::idCliente},
    {"cadastro_url", 2048, &PerfilVisitanteSite::cadastroUrl},
}};

// Valid UTF-8 of at most `limite` code points, none of them 0–31 or 127.
bool textoAceito(const std::string& s, std::size_t limite) {
  if (!g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return false;
  for (unsigned char c : s)
    if (c < 32 || c == 127) return false;
  return static_cast<std::size_t>(g_utf8_strlen(s.data(), static_cast<gssize>(s.size()))) <= limite;
}

// A JSON integer (never a float or a text) inside [menor, maior].
std::optional<std::int64_t> inteiro(const nlohmann::json& mapa, const char* chave, std::int64_t menor,
                                    std::int64_t maior) {
  const auto it = mapa.find(chave);
  if (it == mapa.end()) return std::nullopt;
  std::int64_t v = 0;
  if (it->is_number_unsigned()) {
    const auto u = it->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(maior)) return std::nullopt;
    v = static_cast<std::int64_t>(u);
  } else if (it->is_number_integer()) {
    v = it->get<std::int64_t>();
  } else {
    return std::nullopt;
  }
  if (v < menor || v > maior) return std::nullopt;
  return v;
}

bool hexMinusculo64(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// https, a host, no user information and, when asked, no fragment.
bool enderecoHttps(std::string_view url, bool semFragmento) {
  const std::string texto(url);
  GUri* uri = g_uri_parse(texto.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const char* esquema = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const char* usuario = g_uri_get_userinfo(uri);
  const bool ok = esquema && g_ascii_strcasecmp(esquema, "https") == 0 && host && *host &&
                  (!usuario || !*usuario) && (!semFragmento || !g_uri_get_fragment(uri));
  g_uri_unref(uri);
  return ok;
}

bool contaDaPonte(const std::string& conta) {
  return conta == "site:cw.2.3" || conta == "site:cw.2.6" || conta == "site:cw.2.7";
}

const std::string* textoDe(const nlohmann::json& mapa, const char* chave) {
  const auto it = mapa.find(chave);
  return it != mapa.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

} // namespace perfil_visitante_detalhe

namespace pvd = perfil_visitante_detalhe;

bool perfil_visitante_site::enderecoSeguro(std::string_view url) { return pvd::enderecoHttps(url, false); }

// Here rather than beside the sending: the readers of the queue's events
// link without it.
bool EnvioSiteChatwoot::numeroValido(std::string_view texto) {
  if (texto.empty() || texto.size() > 10 || texto[0] < '1' || texto[0] > '9') return false;
  std::int64_t n = 0;
  for (char c : texto) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n <= 2147483647;
}

// The bridge's ids follow one rule everywhere.
bool PerfilVisitanteSite::_id(std::string_view texto) { return EnvioSiteChatwoot::numeroValido(texto); }

std::optional<PerfilVisitanteSite> PerfilVisitanteSite::_ler(const nlohmann::json& mapa, std::int64_t mensagem) {
  if (!mapa.is_object()) return std::nullopt;
  PerfilVisitanteSite p;
  for (const auto& campo : pvd::kTextos) {
    const std::string* v = pvd::textoDe(mapa, campo.chave);
    if (!v || !pvd::textoAceito(*v, campo.limite)) return std::nullopt;
    p.*campo.membro = *v;
  }
  const std::string* kind = pvd::textoDe(mapa, "kind");
  if (!kind || (*kind != "site_login" && *kind != "guest_informado" && *kind != "unverified")) return std::nullopt;
  const auto asof = pvd::inteiro(mapa, "asof", 1, pvd::kMaiorAsof);
  if (!asof) return std::nullopt;
  const std::string* fonte = pvd::textoDe(mapa, "source_ref");
  if (!fonte || !pvd::hexMinusculo64(*fonte)) return std::nullopt;
  if (!p.cadastroUrl.empty() && !pvd::enderecoHttps(p.cadastroUrl, true)) return std::nullopt;
  const bool semIdentidade = *kind == "unverified";
  if (semIdentidade) {
    for (const auto& campo : pvd::kTextos)
      if (!(p.*campo.membro).empty()) return std::nullopt;
  }
  p.kind = *kind;
  p.asof = *asof;
  p.sourceRef = *fonte;
  p.mensagem = mensagem;
  p.identificadoEm = semIdentidade ? 0 : *asof;
  return p;
}

nlohmann::ordered_json PerfilVisitanteSite::toJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["nome"] = nome;
  j["email"] = email;
  j["telefone"] = telefone;
  j["id_cliente"] = idCliente;
  j["cadastro_url"] = cadastroUrl;
  j["kind"] = kind;
  j["asof"] = asof;
  j["source_ref"] = sourceRef;
  j["mensagem"] = mensagem;
  j["identificado_em"] = identificadoEm;
  return j;
}

std::optional<PerfilVisitanteSite> PerfilVisitanteSite::deEvento(const nlohmann::json& evento) {
  if (!evento.is_object()) return std::nullopt;
  const std::string* tipo = pvd::textoDe(evento, "t");
  const std::string* conta = pvd::textoDe(evento, "conta");
  const std::string* conversa = pvd::textoDe(evento, "conversa");
  const std::string* id = pvd::textoDe(evento, "id");
  if (!tipo || *tipo != "perfil" || !conta || !pvd::contaDaPonte(*conta) || !conversa || !_id(*conversa) || !id)
    return std::nullopt;
  const std::string caixa = conta->substr(conta->rfind('.') + 1);
  const std::string prefixo = "perfil.cw.2." + caixa + "." + *conversa + ".";
  if (id->compare(0, prefixo.size(), prefixo) != 0) return std::nullopt;
  const std::string numero = id->substr(prefixo.size());
  if (!_id(numero)) return std::nullopt;
  const auto it = evento.find("perfil_visitante");
  if (it == evento.end() || !it->is_object()) return std::nullopt;
  return _ler(*it, std::stoll(numero));
}

std::optional<PerfilVisitanteSite> PerfilVisitanteSite::doCache(const nlohmann::json& valor) {
  if (!valor.is_object()) return std::nullopt;
  const auto mensagem = pvd::inteiro(valor, "mensagem", 1, pvd::kMaiorId);
  if (!mensagem) return std::nullopt;
  auto p = _ler(valor, *mensagem);
  if (!p) return std::nullopt;
  const auto identificado = pvd::inteiro(valor, "identificado_em", 0, p->asof);
  if (!identificado) return std::nullopt;
  return p->_com(std::nullopt, *identificado, std::nullopt);
}

PerfilVisitanteSite PerfilVisitanteSite::_com(std::optional<std::int64_t> novoAsof,
                                              std::optional<std::int64_t> novoIdentificadoEm,
                                              std::optional<std::int64_t> novaMensagem) const {
  PerfilVisitanteSite r = *this;
  if (novoAsof) r.asof = *novoAsof;
  if (novoIdentificadoEm) r.identificadoEm = *novoIdentificadoEm;
  if (novaMensagem) r.mensagem = *novaMensagem;
  return r;
}

std::optional<PerfilVisitanteSite> PerfilVisitanteSite::mesclar(const std::optional<PerfilVisitanteSite>& guardado,
                                                                const std::optional<PerfilVisitanteSite>& novo) {
  if (!novo) return guardado;
  if (!guardado) return novo;
  const bool maisNovo =
      novo->asof > guardado->asof || (novo->asof == guardado->asof && novo->mensagem > guardado->mensagem);
  if (!maisNovo) return guardado;
  if (novo->kind != "unverified") return novo;
  if (novo->sourceRef != guardado->sourceRef || guardado->kind == "unverified") return novo;
  // The same source no longer vouches for the visitor, yet says nothing
  // new about who it was: keep the identity, move its clock on.
  return guardado->_com(novo->asof, std::nullopt, novo->mensagem);
}

} // namespace zerezi
