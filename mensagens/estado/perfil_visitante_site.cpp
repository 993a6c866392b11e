#include "mensagens/estado/perfil_visitante_site.hpp"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "mensagens/estado/leitura_registros.hpp"

namespace zerezi {

namespace perfil_visitante_detalhe {

namespace lr = leitura_registros;

// A time as Unix seconds: a number, a text of digits or an ISO 8601 text.
std::int64_t tempo(const nlohmann::json& j, const char* chave) {
  const auto* v = lr::campo(j, chave);
  if (!v) return 0;
  if (v->is_number()) return lr::numero(j, chave);
  if (!v->is_string()) return 0;
  const auto s = v->get<std::string>();
  if (s.empty()) return 0;
  if (s.find_first_not_of("0123456789") == std::string::npos && s.size() < 19) return std::stoll(s);
  GDateTime* d = g_date_time_new_from_iso8601(s.c_str(), nullptr);
  if (!d) return 0;
  const auto r = g_date_time_to_unix(d);
  g_date_time_unref(d);
  return r;
}

PerfilVisitanteSite ler(const nlohmann::json& j) {
  PerfilVisitanteSite p;
  p.nome = lr::texto(j, "nome");
  p.email = lr::texto(j, "email");
  p.telefone = lr::texto(j, "telefone");
  p.idCliente = lr::texto(j, "id_cliente");
  p.cadastroUrl = lr::texto(j, "cadastro_url");
  p.kind = lr::texto(j, "kind");
  p.asof = tempo(j, "asof");
  p.sourceRef = lr::texto(j, "source_ref");
  p.mensagem = lr::numero(j, "mensagem");
  p.identificadoEm = tempo(j, "identificado_em");
  return p;
}

} // namespace perfil_visitante_detalhe

namespace pvd = perfil_visitante_detalhe;

bool PerfilVisitanteSite::verificado() const { return kind == "verified"; }

bool PerfilVisitanteSite::utilizavel() const {
  return !nome.empty() || !email.empty() || !telefone.empty() || !idCliente.empty();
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
  if (!evento.is_object() || leitura_registros::texto(evento, "t") != "perfil") return std::nullopt;
  // The fields travel at the event's top level, or inside a "perfil" object.
  const auto* dentro = leitura_registros::campo(evento, "perfil");
  auto p = pvd::ler(dentro && dentro->is_object() ? *dentro : evento);
  if (!p.utilizavel()) return std::nullopt;
  return p;
}

std::optional<PerfilVisitanteSite> PerfilVisitanteSite::doCache(const nlohmann::json& valor) {
  if (!valor.is_object()) return std::nullopt;
  auto p = pvd::ler(valor);
  if (!p.utilizavel()) return std::nullopt;
  return p;
}

std::optional<PerfilVisitanteSite> PerfilVisitanteSite::mesclar(const std::optional<PerfilVisitanteSite>& guardado,
                                                                const std::optional<PerfilVisitanteSite>& novo) {
  if (!guardado) return novo;
  if (!novo) return guardado;
  const bool maisNovo =
      novo->asof > guardado->asof || (novo->asof == guardado->asof && novo->mensagem > guardado->mensagem);
  if (!maisNovo) return guardado;
  // A verified identity is not replaced by an unverified claim of the same
  // source; only its clock moves on.
  if (guardado->verificado() && !novo->verificado() && guardado->sourceRef == novo->sourceRef) {
    auto r = *guardado;
    r.asof = novo->asof;
    r.mensagem = novo->mensagem;
    return r;
  }
  return novo;
}

} // namespace zerezi
